// The registry's limits on names and depth, in the real registry: Wine's on
// Windows, the SQLite stores natively. Two rows differ under Wine, which
// takes a key name of 256 characters and keys deeper than 512 levels where
// Windows documents 255 and 512.
#include "system/registry/registry.h"

#include "support/wine_check.h"
#include "platform/syscalls.h"
#include "system/registry/registry_test_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace idmint {
namespace {

// A handle on the test's own key below HKEY_CURRENT_USER, closed at the end.
class test_key_handle {
 public:
  explicit test_key_handle(const test::registry_test_key& key) {
    status_ = platform::syscalls().RegCreateKeyExA(HKEY_CURRENT_USER, key.sub_key().c_str(), 0,
                                                   nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                                   nullptr, &key_, nullptr);
  }
  ~test_key_handle() {
    if (status_ == ERROR_SUCCESS) platform::syscalls().RegCloseKey(key_);
  }
  test_key_handle(const test_key_handle&) = delete;
  test_key_handle& operator=(const test_key_handle&) = delete;

  LSTATUS status() const { return status_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LSTATUS status_;
};

LSTATUS create(HKEY parent, const std::string& sub_key, HKEY* result = nullptr) {
  HKEY key = nullptr;
  const LSTATUS status = platform::syscalls().RegCreateKeyExA(
      parent, sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
      nullptr);
  if (status == ERROR_SUCCESS) {
    if (result != nullptr) {
      *result = key;
    } else {
      platform::syscalls().RegCloseKey(key);
    }
  }
  return status;
}

LSTATUS open(HKEY parent, const std::string& sub_key) {
  HKEY key = nullptr;
  const LSTATUS status =
      platform::syscalls().RegOpenKeyExA(parent, sub_key.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_SUCCESS) platform::syscalls().RegCloseKey(key);
  return status;
}

class RegistryLimits : public ::testing::Test {
 protected:
  test::registry_test_key key_;
};

TEST_F(RegistryLimits, KeyNamesOfUpTo255Characters) {
  test_key_handle parent(key_);
  ASSERT_EQ(parent.status(), ERROR_SUCCESS);
  const bool wine = test::runs_under_wine();
  const struct {
    std::size_t length;
    LSTATUS expected;
  } rows[] = {
      {255, ERROR_SUCCESS},
      {256, static_cast<LSTATUS>(wine ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER)},
      {257, ERROR_INVALID_PARAMETER},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    const std::string name(row.length, 'k');
    EXPECT_EQ(create(parent.get(), name), row.expected);
    EXPECT_EQ(open(parent.get(), name), row.expected);
    // As the last of several names, too.
    EXPECT_EQ(create(parent.get(), "o\\" + name), row.expected);
  }
}

// The narrow calls take a sub key of at most 260 characters, whatever its
// names; beyond, ERROR_MORE_DATA.
TEST_F(RegistryLimits, NarrowSubKeysOfUpTo260Characters) {
  for (const std::size_t length : {259u, 260u, 261u, 300u}) {
    SCOPED_TRACE(length);
    std::string sub_key = std::string(key_.sub_key().c_str()) + "\\";
    while (sub_key.size() < length) sub_key += (sub_key.size() % 10 == 9) ? '\\' : 'n';
    if (sub_key.back() == '\\') sub_key.back() = 'n';
    ASSERT_EQ(sub_key.size(), length);
    const narrow_string path = narrow_string("HKEY_CURRENT_USER\\") + sub_key.c_str() + "\\V";
    const std::int32_t expected = length <= 260 ? 0 : static_cast<std::int32_t>(ERROR_MORE_DATA);
    EXPECT_EQ(registry_write_dword(path, 7), expected == 0);
    BYTE data[4];
    std::uint32_t size = sizeof data;
    std::uint32_t type = REG_NONE;
    EXPECT_EQ(registry_query_value(path, data, size, type), expected);
    EXPECT_EQ(open(HKEY_CURRENT_USER, sub_key), expected);
  }
}

TEST_F(RegistryLimits, ValueNamesOfUpTo16383Characters) {
  for (const bool wide : {false, true}) {
    for (const std::size_t length : {16383u, 16384u}) {
      SCOPED_TRACE(::testing::Message() << length << (wide ? " wide" : " narrow"));
      const narrow_string path = key_.user(std::string(length, 'v').c_str());
      const BYTE four[4] = {1, 0, 0, 0};
      BYTE data[4];
      std::uint32_t size = sizeof data;
      std::uint32_t type = REG_NONE;
      const bool fits = length <= 16383;
      EXPECT_EQ(wide ? registry_set_value_w(path, four, 4, REG_DWORD)
                     : registry_set_value(path, four, 4, REG_DWORD),
                fits ? 0 : static_cast<std::int32_t>(ERROR_INVALID_PARAMETER));
      EXPECT_EQ(wide ? registry_query_value_w(path, data, size, type)
                     : registry_query_value(path, data, size, type),
                fits ? 0 : static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND));
    }
  }
}

// Keys reach 512 levels below their root; the test's key is three levels
// down (Software\idmint-tests\<run>).
TEST_F(RegistryLimits, KeysNest512LevelsDeep) {
  test_key_handle start(key_);
  ASSERT_EQ(start.status(), ERROR_SUCCESS);
  HKEY current = start.get();
  std::size_t depth = 3;
  while (depth < 512) {
    const std::size_t levels = std::min<std::size_t>(100, 512 - depth);
    std::string chain = "d";
    for (std::size_t i = 1; i < levels; ++i) chain += "\\d";
    HKEY next = nullptr;
    ASSERT_EQ(create(current, chain, &next), ERROR_SUCCESS) << "at " << depth;
    if (current != start.get()) platform::syscalls().RegCloseKey(current);
    current = next;
    depth += levels;
  }
  const auto expected =
      static_cast<LSTATUS>(test::runs_under_wine() ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
  EXPECT_EQ(create(current, "deeper"), expected);
  EXPECT_EQ(create(current, "deeper\\still"), expected);
  platform::syscalls().RegCloseKey(current);
}

}  // namespace
}  // namespace idmint
