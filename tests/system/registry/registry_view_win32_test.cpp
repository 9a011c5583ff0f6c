// Under WOW64 Windows shows a 32-bit process the 32-bit view of
// HKEY_LOCAL_MACHINE\Software. The registry reads, and the system queries
// made of them, must see the values of that view, not those the 64-bit view
// holds beside them under the same names.
#include "system/registry/registry.h"
#include "system/info/system_info.h"

#include "system/registry/registry_test_key.h"
#include "text/utf/utf_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace idmint {
namespace {

constexpr REGSAM view_32 = KEY_WOW64_32KEY;
constexpr REGSAM view_64 = KEY_WOW64_64KEY;

class registry_views : public testing::Test {
 protected:
  void SetUp() override {
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) {
      GTEST_SKIP() << "not under WOW64: a 32-bit Windows has one registry view";
    }
  }

  // Removes the values the test set and, deepest first, the keys it made,
  // each from its own view.
  void TearDown() override {
    for (const set_value& value : set_) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, value.sub_key.c_str(), 0, KEY_SET_VALUE | value.view,
                        &key) == ERROR_SUCCESS) {
        EXPECT_EQ(RegDeleteValueA(key, value.name.c_str()), ERROR_SUCCESS) << value.name;
        RegCloseKey(key);
      }
    }
    // A key shared with other runs stays while one of them has a key below it.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
      RegDeleteKeyExA(HKEY_LOCAL_MACHINE, made->second.c_str(), made->first, 0);
    }
  }

  // Sets a value below HKEY_LOCAL_MACHINE in one view. Each key is made by
  // itself, so that only the keys the test made are removed again.
  LSTATUS write(REGSAM view, const std::string& sub_key, const char* name, DWORD type,
                const void* data, DWORD size) {
    std::string path;
    HKEY key = nullptr;
    for (std::size_t start = 0; start <= sub_key.size();) {
      std::size_t end = sub_key.find('\\', start);
      if (end == std::string::npos) end = sub_key.size();
      path = sub_key.substr(0, end);
      start = end + 1;
      if (key != nullptr) RegCloseKey(key);
      DWORD disposition = 0;
      const LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE | view, nullptr, &key, &disposition);
      if (status != ERROR_SUCCESS) return status;
      if (disposition == REG_CREATED_NEW_KEY) made_.emplace_back(view, path);
    }
    const LSTATUS status = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS) set_.push_back({view, sub_key, name});
    return status;
  }

  LSTATUS write_text(REGSAM view, const std::string& sub_key, const char* name,
                     const std::string& text) {
    return write(view, sub_key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
  }

  static bool exists(REGSAM view, const std::string& sub_key, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub_key.c_str(), 0, KEY_QUERY_VALUE | view, &key) !=
        ERROR_SUCCESS) {
      return false;
    }
    const bool found =
        RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
  }

  test::registry_test_key test_key_;

 private:
  struct set_value {
    REGSAM view;
    std::string sub_key, name;
  };
  std::vector<set_value> set_;
  std::vector<std::pair<REGSAM, std::string>> made_;
};

// HKEY_LOCAL_MACHINE needs an elevated prompt on Windows; Wine lets anyone in.
#define WRITE_OR_SKIP(call)                                                         \
  do {                                                                              \
    const LSTATUS written = (call);                                                 \
    if (written == ERROR_ACCESS_DENIED) GTEST_SKIP() << "needs an elevated prompt"; \
    ASSERT_EQ(written, ERROR_SUCCESS) << #call;                                     \
  } while (0)

TEST_F(registry_views, ValuesAreReadFromThe32BitView) {
  const std::string key = test_key_.sub_key().c_str();
  const DWORD number_64 = 64, number_32 = 32;
  WRITE_OR_SKIP(write_text(view_64, key, "text", "from the 64-bit view"));
  WRITE_OR_SKIP(write_text(view_32, key, "text", "from the 32-bit view"));
  WRITE_OR_SKIP(write(view_64, key, "number", REG_DWORD, &number_64, sizeof number_64));
  WRITE_OR_SKIP(write(view_32, key, "number", REG_DWORD, &number_32, sizeof number_32));
  WRITE_OR_SKIP(write_text(view_64, key + "\\only-64", "text", "from the 64-bit view"));

  narrow_string text;
  EXPECT_TRUE(registry_read_string(test_key_.machine("text"), text));
  EXPECT_STREQ(text.c_str(), "from the 32-bit view");
  wide_string wide;
  EXPECT_TRUE(registry_read_wstring(test_key_.machine("text"), wide));
  EXPECT_EQ(test::hex_units(wide), test::hex_units(std::u16string_view(u"from the 32-bit view")));
  std::uint32_t number = 0;
  EXPECT_TRUE(registry_read_dword(test_key_.machine("number"), number));
  EXPECT_EQ(number, 32u);
  // A key that only the 64-bit view has is not there for the process.
  text = "kept";
  EXPECT_FALSE(registry_read_string(test_key_.machine("only-64\\text"), text));
  EXPECT_STREQ(text.c_str(), "kept");
}

TEST_F(registry_views, FlashPlayerVersionIsReadFromThe32BitView) {
  const std::string key = "SOFTWARE\\Macromedia\\FlashPlayer";
  if (exists(view_32, key, "CurrentVersion") || exists(view_64, key, "CurrentVersion")) {
    GTEST_SKIP() << "a Flash Player is installed; its version is left alone";
  }
  WRITE_OR_SKIP(write_text(view_64, key, "CurrentVersion", "64,0,0,1"));
  WRITE_OR_SKIP(write_text(view_32, key, "CurrentVersion", "32,0,0,1"));
  narrow_string version;
  EXPECT_TRUE(read_flash_version(version));
  EXPECT_STREQ(version.c_str(), "32,0,0,1");
}

}  // namespace
}  // namespace idmint
