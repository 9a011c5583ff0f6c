// The POSIX shell and folder stand-ins on the real file system.
#include "support/temp_folder.h"
#include "platform/syscalls.h"

#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/acl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace idmint {
namespace {

// Sets IDMINT_DATA_DIR for one test and puts the old value back.
class data_dir_override {
 public:
  explicit data_dir_override(const std::string& value) {
    const char* old = ::getenv("IDMINT_DATA_DIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("IDMINT_DATA_DIR", value.c_str(), 1);
  }
  ~data_dir_override() {
    if (had_) {
      ::setenv("IDMINT_DATA_DIR", old_.c_str(), 1);
    } else {
      ::unsetenv("IDMINT_DATA_DIR");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

bool users_in_default_list(const std::string& path) {
  acl_t list = acl_get_file(path.c_str(), ACL_TYPE_DEFAULT);
  if (list == nullptr) return false;
  char* text = acl_to_any_text(list, nullptr, ',', TEXT_ABBREVIATE);
  const bool found = text != nullptr && std::string(text).find("g:users:rwx") != std::string::npos;
  acl_free(text);
  acl_free(list);
  return found;
}

TEST(ShellFolderPosix, DataFolderComesFromTheEnvironmentAndIsMadeOpenWhenAsked) {
  test::temp_folder root;
  struct row {
    const char* name;
    std::string setting;
    BOOL create;
    bool exists_before;
    BOOL result;
    std::string answer;
  };
  const std::string made = root.text() + "/a/b";
  const std::string file = root.text() + "/file";
  std::ofstream(file) << "x";
  const row rows[] = {
      {"a file is no folder", file, TRUE, true, FALSE, ""},
      {"a file on the way is no folder", file + "/d", TRUE, false, FALSE, ""},
      {"missing, create", made, TRUE, false, TRUE, made},
      {"trailing separators dropped", made + "//", TRUE, true, TRUE, made},
      // As Windows gives the folder: dot names resolved, names trimmed.
      {"dot names resolved", made + "/./x/..", TRUE, false, TRUE, made},
      {"a final period trimmed", made + ".", TRUE, false, TRUE, made},
      {"missing, no create", root.text() + "/c", FALSE, false, FALSE, ""},
      {"too long", root.text() + "/" + std::string(150, 'x') + "/" + std::string(150, 'y'), TRUE,
       false, FALSE, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    data_dir_override dir(r.setting);
    EXPECT_EQ(std::filesystem::exists(r.setting), r.exists_before);
    char buffer[MAX_PATH + 8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(platform::syscalls().SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_COMMON_APPDATA,
                                                           r.create),
              r.result);
    if (r.result) {
      EXPECT_STREQ(buffer, r.answer.c_str());
      EXPECT_TRUE(std::filesystem::is_directory(r.answer));
    }
    EXPECT_EQ(buffer[MAX_PATH], '#');
  }
  EXPECT_TRUE(users_in_default_list(made)) << "the folder the query made is open to users";
  EXPECT_FALSE(std::filesystem::exists(root.text() + "/c"));
}

TEST(ShellFolderPosix, ARelativeSettingIsIgnored) {
  test::temp_folder root;
  std::filesystem::create_directory(root.path() / "relative");
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  data_dir_override dir("relative");
  char buffer[MAX_PATH] = {};
  const BOOL found =
      platform::syscalls().SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_COMMON_APPDATA, FALSE);
  std::filesystem::current_path(was);
  EXPECT_EQ(found, std::filesystem::is_directory("/var/lib/idmint") ? TRUE : FALSE);
  if (found) {
    EXPECT_STREQ(buffer, "/var/lib/idmint");
  }
}

TEST(ShellFolderPosix, OnlyTheCommonDataFolderIsKnown) {
  char buffer[MAX_PATH] = {};
  EXPECT_FALSE(platform::syscalls().SHGetSpecialFolderPathA(nullptr, buffer, 0x001a, FALSE));
}

TEST(FileAttributesPosix, FolderFileOrNothing) {
  test::temp_folder root;
  const std::string file = root.text() + "/file";
  std::ofstream(file) << "x";
  struct row {
    std::string path;
    DWORD attributes;
  };
  const row rows[] = {
      {root.text(), FILE_ATTRIBUTE_DIRECTORY},
      {file, FILE_ATTRIBUTE_NORMAL},
      {root.text() + "/missing", INVALID_FILE_ATTRIBUTES},
      {"", INVALID_FILE_ATTRIBUTES},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(platform::syscalls().GetFileAttributesA(r.path.c_str()), r.attributes) << r.path;
  }
  EXPECT_FALSE(platform::syscalls().CreateDirectoryA(root.text().c_str(), nullptr))
      << "an existing folder is not created again";
}

}  // namespace
}  // namespace idmint
