// The registry calls of the seam themselves, on both targets: Wine's registry
// is the oracle for what the POSIX stand-ins answer.
#include "platform/syscalls.h"
#include "system/registry/registry_test_key.h"
#include "text/utf/utf_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace idmint {
namespace {

using test::hex_bytes;

class RegistryCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD disposition = 0;
    const narrow_string path = key_.sub_key() + "\\Calls";
    ASSERT_EQ(
        sys_.RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE | KEY_QUERY_VALUE, nullptr, &key_handle_, &disposition),
        0);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    HKEY again = nullptr;
    ASSERT_EQ(
        sys_.RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE, nullptr, &again, &disposition),
        0);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    sys_.RegCloseKey(again);
  }
  void TearDown() override {
    if (key_handle_ != nullptr) sys_.RegCloseKey(key_handle_);
  }

  std::string query_w(const WCHAR* name, DWORD* type) {
    BYTE buffer[256];
    DWORD size = sizeof buffer;
    if (sys_.RegQueryValueExW(key_handle_, name, nullptr, type, buffer, &size) != 0)
      return "<none>";
    return std::string(reinterpret_cast<const char*>(buffer), size);
  }

  test::registry_test_key key_;
  const platform::syscall_table& sys_ = platform::syscalls();
  HKEY key_handle_ = nullptr;
};

TEST_F(RegistryCalls, QueriesCheckTheirArgumentsAndReportSizes) {
  const BYTE data[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(sys_.RegSetValueExA(key_handle_, "Bytes", 0, REG_BINARY, data, sizeof data), 0);
  DWORD type = REG_NONE;
  DWORD size = 0;
  EXPECT_EQ(sys_.RegQueryValueExA(key_handle_, "Bytes", nullptr, &type, nullptr, &size), 0);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  BYTE buffer[8];
  DWORD reserved = 0;
  EXPECT_EQ(sys_.RegQueryValueExA(key_handle_, "Bytes", &reserved, &type, buffer, &size),
            static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(sys_.RegQueryValueExA(key_handle_, "Bytes", nullptr, &type, buffer, nullptr),
            static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(sys_.RegQueryValueExA(key_handle_, "Missing", nullptr, &type, buffer, &size),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryCalls, ANullNameIsTheDefaultValue) {
  const BYTE data[] = {'d', 'f', 0};
  ASSERT_EQ(sys_.RegSetValueExA(key_handle_, nullptr, 0, REG_SZ, data, sizeof data), 0);
  BYTE buffer[8];
  DWORD size = sizeof buffer;
  DWORD type = REG_NONE;
  EXPECT_EQ(sys_.RegQueryValueExA(key_handle_, "", nullptr, &type, buffer, &size), 0);
  EXPECT_EQ(hex_bytes(std::string(reinterpret_cast<const char*>(buffer), size)), "64 66 00");
}

// Narrow text data are converted to the UTF-16 the registry keeps, zero
// bytes of multi-strings included; other types are kept as they are.
TEST_F(RegistryCalls, NarrowTextIsKeptAsUtf16) {
  const BYTE multi[] = {'a', 0, 'b', 'c', 0, 0};
  ASSERT_EQ(sys_.RegSetValueExA(key_handle_, "Multi", 0, REG_MULTI_SZ, multi, sizeof multi), 0);
  const BYTE binary[] = {'a', 0, 'b'};
  ASSERT_EQ(sys_.RegSetValueExA(key_handle_, "Binary", 0, REG_BINARY, binary, sizeof binary), 0);
  const WCHAR multi_name[] = {'M', 'u', 'l', 't', 'i', 0};
  const WCHAR binary_name[] = {'B', 'i', 'n', 'a', 'r', 'y', 0};
  DWORD type = REG_NONE;
  EXPECT_EQ(hex_bytes(query_w(multi_name, &type)), "61 00 00 00 62 00 63 00 00 00 00 00");
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(hex_bytes(query_w(binary_name, &type)), "61 00 62");
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
}

TEST_F(RegistryCalls, AKeyOpenedForReadingIsNotWritten) {
  HKEY reader = nullptr;
  const narrow_string path = key_.sub_key() + "\\Calls";
  ASSERT_EQ(sys_.RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &reader), 0);
  const BYTE data[] = {1};
  EXPECT_EQ(sys_.RegSetValueExA(reader, "Refused", 0, REG_BINARY, data, sizeof data),
            static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(sys_.RegCloseKey(reader), 0);
  HKEY missing = nullptr;
  EXPECT_EQ(sys_.RegOpenKeyExA(key_handle_, "Missing", 0, KEY_QUERY_VALUE, &missing),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(sys_.RegCloseKey(HKEY_CURRENT_USER), 0);
}

}  // namespace
}  // namespace idmint
