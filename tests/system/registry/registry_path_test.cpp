// How a registry path splits and which root it names; a path that does not
// split, or names no root, reaches no registry call at all.
#include "system/registry/registry.h"

#include "platform/syscalls.h"
#include "text/utf/utf_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace idmint {
namespace {

struct split_case {
  const char* path;
  bool splits;
  const char* root;
  const char* sub_key;
  const char* value_name;
};

const split_case split_cases[] = {
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\Version", true,
     "HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Internet Explorer", "Version"},
    {"hkey_local_machine\\SOFTWARE\\X\\", true, "hkey_local_machine", "SOFTWARE\\X", ""},
    {"HKEY_CURRENT_USER\\Key\\Value", true, "HKEY_CURRENT_USER", "Key", "Value"},
    {"HKEY_CURRENT_USER\\\\Value", true, "HKEY_CURRENT_USER", "", "Value"},
    {"\\\\", true, "", "", ""},
    {"HKEY_CURRENT_USER\\Value", false, "", "", ""},
    {"HKEY_CURRENT_USER", false, "", "", ""},
    {"", false, "", "", ""},
};

TEST(RegistryPath, SplitsAtTheFirstAndTheLastBackslash) {
  for (const split_case& row : split_cases) {
    narrow_string root = "old root", sub_key = "old sub key", value_name = "old value";
    const bool splits = split_registry_path(row.path, root, sub_key, value_name);
    EXPECT_EQ(splits, row.splits) << "path: " << row.path;
    if (row.splits) {
      EXPECT_EQ(root, row.root) << "path: " << row.path;
      EXPECT_EQ(sub_key, row.sub_key) << "path: " << row.path;
      EXPECT_EQ(value_name, row.value_name) << "path: " << row.path;
    } else {
      EXPECT_EQ(root, "old root") << "path: " << row.path;
      EXPECT_EQ(sub_key, "old sub key") << "path: " << row.path;
      EXPECT_EQ(value_name, "old value") << "path: " << row.path;
    }
  }
}

struct root_case {
  const char* name;
  std::uint32_t handle;  // 0: no root
};

const root_case root_cases[] = {
    {"HKEY_CLASSES_ROOT", 0x80000000u},
    {"HKEY_CURRENT_CONFIG", 0x80000005u},
    {"HKEY_CURRENT_USER", 0x80000001u},
    {"HKEY_LOCAL_MACHINE", 0x80000002u},
    {"HKEY_USERS", 0x80000003u},
    {"HKEY_DYN_DATA", 0x80000006u},
    {"hkey_local_machine", 0x80000002u},
    {"Hkey_Users", 0x80000003u},
    {"HKLM", 0},
    {"HKCU", 0},
    {"HKEY_LOCAL_MACHINE ", 0},
    {"HKEY_PERFORMANCE_DATA", 0},
    {"HKEY_USER", 0},
    {"", 0},
};

TEST(RegistryPath, RootNamesMapToThePredefinedKeys) {
  for (const root_case& row : root_cases) {
    const HKEY key = registry_root_from_name(row.name);
    EXPECT_EQ(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key)), row.handle)
        << "name: " << row.name;
  }
  EXPECT_EQ(registry_root_from_name("HKEY_CURRENT_USER"), HKEY_CURRENT_USER);
  EXPECT_EQ(registry_root_from_name("HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(registry_root_from_name(nullptr), nullptr);
}

// Every registry call of the seam fails the test.
struct unexpected_call {
  static LSTATUS fail() {
    ADD_FAILURE() << "a registry call was made";
    return ERROR_ACCESS_DENIED;
  }
  static LSTATUS WINAPI open(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) { return fail(); }
  static LSTATUS WINAPI create(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                               PHKEY, LPDWORD) {
    return fail();
  }
  static LSTATUS WINAPI query(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) { return fail(); }
  static LSTATUS WINAPI query_w(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) { return fail(); }
  static LSTATUS WINAPI set(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) { return fail(); }
  static LSTATUS WINAPI set_w(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) { return fail(); }
  static LSTATUS WINAPI close(HKEY) { return fail(); }
};

class no_registry_calls : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::syscall_table& sys = platform::syscalls();
    sys.RegOpenKeyExA = unexpected_call::open;
    sys.RegCreateKeyExA = unexpected_call::create;
    sys.RegQueryValueExA = unexpected_call::query;
    sys.RegQueryValueExW = unexpected_call::query_w;
    sys.RegSetValueExA = unexpected_call::set;
    sys.RegSetValueExW = unexpected_call::set_w;
    sys.RegCloseKey = unexpected_call::close;
  }
  void TearDown() override { platform::restore_syscalls(); }
};

TEST_F(no_registry_calls, PathsThatDoNotResolveGiveThePathErrorEverywhere) {
  const narrow_string with_zero("HKEY_CURRENT_USER\\Software\\a\0b\\Value", 37);
  const narrow_string paths[] = {"HKEY_CURRENT_USER\\Value", "HKLM\\SOFTWARE\\X\\Y", "NoBackslash",
                                 "\\Key\\Value", with_zero};
  for (const narrow_string& path : paths) {
    SCOPED_TRACE(::testing::Message() << "path: " << path.c_str());
    BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint32_t size = sizeof data;
    std::uint32_t type = 77;
    EXPECT_EQ(registry_query_value(path, data, size, type), registry_path_error);
    EXPECT_EQ(registry_query_value_w(path, data, size, type), registry_path_error);
    EXPECT_EQ(size, sizeof data);
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(registry_set_value(path, data, sizeof data, REG_BINARY), registry_path_error);
    EXPECT_EQ(registry_set_value_w(path, data, sizeof data, REG_BINARY), registry_path_error);

    narrow_string text = "kept";
    wide_string wide = test::wide_of(u"kept");
    std::uint32_t number = 42;
    EXPECT_FALSE(registry_read_string(path, text));
    EXPECT_FALSE(registry_read_wstring(path, wide));
    EXPECT_FALSE(registry_read_dword(path, number));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(wide, test::wide_of(u"kept"));
    EXPECT_EQ(number, 42u);
    EXPECT_FALSE(registry_write_string(path, "abc"));
    EXPECT_FALSE(registry_write_wstring(path, test::wide_of(u"abc")));
    EXPECT_FALSE(registry_write_dword(path, 7));
  }
  EXPECT_EQ(registry_path_error, 2147483647);
}

}  // namespace
}  // namespace idmint
