// The two browser versions from their registry values, on both targets: the
// values come from a fake registry behind the seam.
#include "system/info/system_info.h"

#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace idmint {
namespace {

using test::scoped_syscall;

// One value of the fake registry: HKEY_LOCAL_MACHINE\<key>\<name>.
struct fake_value {
  const char* key = "";
  const char* name = "";
  DWORD type = REG_SZ;
  std::string data;
};
fake_value g_value;
int g_open_keys = 0;
char g_key_token;
HKEY const g_key = reinterpret_cast<HKEY>(&g_key_token);

LSTATUS WINAPI fake_open(HKEY root, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
  if (root != HKEY_LOCAL_MACHINE || std::strcmp(sub_key, g_value.key) != 0)
    return ERROR_FILE_NOT_FOUND;
  ++g_open_keys;
  *result = g_key;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI fake_query(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (key != g_key || std::strcmp(name, g_value.name) != 0) return ERROR_FILE_NOT_FOUND;
  if (g_value.data.size() > *size) return ERROR_MORE_DATA;
  std::memcpy(data, g_value.data.data(), g_value.data.size());
  *size = static_cast<DWORD>(g_value.data.size());
  *type = g_value.type;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI fake_close(HKEY key) {
  if (key == g_key) --g_open_keys;
  return ERROR_SUCCESS;
}

class BrowserVersions : public ::testing::Test {
 protected:
  scoped_syscall<decltype(platform::syscall_table::RegOpenKeyExA)> open_{
      &platform::syscall_table::RegOpenKeyExA, fake_open};
  scoped_syscall<decltype(platform::syscall_table::RegQueryValueExA)> query_{
      &platform::syscall_table::RegQueryValueExA, fake_query};
  scoped_syscall<decltype(platform::syscall_table::RegCloseKey)> close_{
      &platform::syscall_table::RegCloseKey, fake_close};
  void TearDown() override { EXPECT_EQ(g_open_keys, 0) << "every key closed"; }
};

const char ie_key[] = "SOFTWARE\\Microsoft\\Internet Explorer";
const char flash_key[] = "SOFTWARE\\Macromedia\\FlashPlayer";

TEST_F(BrowserVersions, InternetExplorerKindFromTheVersionsStart) {
  struct row {
    std::string data;
    const char* version;
    std::int32_t kind;
  };
  const row rows[] = {
      {std::string("6.0.2900.5512", 14), "6.0.2900.5512", 1},
      {std::string("7.0.5730.13", 12), "7.0.5730.13", 2},
      {"8.0.6001.18702", "8.0.6001.18702", 3},  // stored without a terminating zero
      {std::string("9.11.9600.18376", 16), "9.11.9600.18376", 4},
      {std::string("10.0.1", 7), "10.0.1", 0},
      {std::string("6", 2), "6", 0},
      {std::string("", 1), "", 0},
      {std::string("5.5", 4), "5.5", 0},
      {std::string("9-0", 4), "9-0", 0},
  };
  for (const row& r : rows) {
    g_value = fake_value{ie_key, "Version", REG_SZ, r.data};
    ie_info info{-5, "old"};
    ASSERT_TRUE(read_ie_version(info)) << r.version;
    EXPECT_EQ(std::string(info.version.c_str()), r.version);
    EXPECT_EQ(info.ie_kind, r.kind) << r.version;
  }
}

TEST_F(BrowserVersions, MissingOrMistypedValuesLeaveTheRecord) {
  struct row {
    const char* name;
    fake_value value;
  };
  const row rows[] = {
      {"no key", {"SOFTWARE\\Other", "Version", REG_SZ, std::string("9.0", 4)}},
      {"no value", {ie_key, "Build", REG_SZ, std::string("9.0", 4)}},
      {"number instead of text", {ie_key, "Version", REG_DWORD, std::string("\x09\0\0\0", 4)}},
      {"expandable text", {ie_key, "Version", REG_EXPAND_SZ, std::string("9.0", 4)}},
      {"longer than 1024 bytes", {ie_key, "Version", REG_SZ, "9." + std::string(1023, '1')}},
  };
  for (const row& r : rows) {
    g_value = r.value;
    ie_info info{-5, "old"};
    EXPECT_FALSE(read_ie_version(info)) << r.name;
    EXPECT_EQ(info.ie_kind, -5) << r.name;
    EXPECT_EQ(info.version, "old") << r.name;
  }
}

TEST_F(BrowserVersions, FlashPlayerVersionUnchanged) {
  g_value = fake_value{flash_key, "CurrentVersion", REG_SZ, std::string("10,0,45,2", 10)};
  narrow_string text = "old";
  ASSERT_TRUE(read_flash_version(text));
  EXPECT_EQ(text, "10,0,45,2");

  g_value = fake_value{flash_key, "Version", REG_SZ, std::string("10,0,45,2", 10)};
  text = "old";
  EXPECT_FALSE(read_flash_version(text));
  EXPECT_EQ(text, "old");
}

}  // namespace
}  // namespace idmint
