// File versions of the real module files of the build, on both targets: the
// version block of a DLL, the version note of a shared object.
#include "system/info/file_version.h"

#include "com/module_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace idmint {
namespace {

std::string text_of(const narrow_string& text) {
  return std::string(text.c_str(), text.size());
}

TEST(FileVersionOfFiles, ModuleFilesOfTheBuild) {
  struct row {
    const char* file;
    bool found;
    const char* text;
  };
  const row rows[] = {
      {IDMINT_MODULE_FILE, true, "9.0.1128.1111"},
      {SIBLING_MODULE_FILE, true, "2.4.0.37"},
      {ALLOCATOR_MODULE_FILE, false, ""},  // built without a version
      {"no-such-module.bin", false, ""},
  };
  for (const row& r : rows) {
    const std::string path = test::file_beside_program(r.file);
    std::uint16_t major = 1, minor = 2, build = 3, revision = 4;
    EXPECT_EQ(read_file_version(path.c_str(), major, minor, build, revision), r.found) << r.file;
    if (!r.found) {
      EXPECT_EQ(major * 1000 + minor * 100 + build * 10 + revision, 1234) << r.file;
    }
    EXPECT_EQ(text_of(file_version_text(path.c_str())), r.text) << r.file;
  }
}

TEST(FileVersionOfFiles, FileThatIsNoModule) {
  const std::string path = test::file_beside_program("not-a-module.txt");
  std::ofstream(path) << "plain text, no version here\n";
  EXPECT_EQ(text_of(file_version_text(path.c_str())), "");
  std::remove(path.c_str());
}

TEST(SiblingModule, VersionOnlyWhileLoaded) {
  const std::string path = test::file_beside_program(SIBLING_MODULE_FILE);
  ASSERT_FALSE(test::module_file_loaded(path)) << "nothing here loads it";
  EXPECT_EQ(text_of(sibling_module_version_text()), "");
  EXPECT_FALSE(test::module_file_loaded(path)) << "the query never loads it";

  void* module = test::load_module_file(path);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(text_of(sibling_module_version_text()), "2.4.0.37");
  // The name alone finds the loaded module, as the diagnostics read it.
  EXPECT_EQ(text_of(file_version_text(SIBLING_MODULE_FILE)), "2.4.0.37");
  ASSERT_TRUE(test::free_module_file(module));
  EXPECT_EQ(text_of(sibling_module_version_text()), "");
}

}  // namespace
}  // namespace idmint
