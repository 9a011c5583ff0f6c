// Module paths against the real process: this program links the module's
// code, so the module file and the host executable are both this program.
#include "platform/system_types.h"
#include "runtime/module_path.h"
#include "support/fatal_report_capture.h"
#include "util/system/module_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace idmint {
namespace {

constexpr char separator = platform::path_separator;

std::string text(const narrow_string& s) {
  return std::string(s.c_str(), s.size());
}

TEST(ModulePaths, HostExecutableIsThisProgramByItsFullPath) {
  const std::string path = text(host_executable_path());
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_EQ(path.substr(path.rfind(separator) + 1), test::own_executable_name());
  const std::string folder = text(host_executable_folder());
  EXPECT_EQ(folder, path.substr(0, path.rfind(separator) + 1));
  EXPECT_EQ(folder.back(), separator);
}

TEST(ModulePaths, ModuleIsTheFileThatHoldsThisCode) {
  EXPECT_EQ(text(module_path()), text(host_executable_path()));
  const std::string folder = text(module_folder());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), separator);
  const std::string name = text(module_file_name());
  EXPECT_EQ(name, test::own_executable_name());
  EXPECT_EQ(name.find(separator), std::string::npos);
  EXPECT_EQ(folder + name, text(module_path()));
}

// The leak check's report names the module by the same lookup.
TEST(ModulePaths, FileNameIsTheLeakCheckText) {
  EXPECT_EQ(text(module_file_name()),
            text(module_file_name_of(reinterpret_cast<const void*>(&module_file_name))));
}

}  // namespace
}  // namespace idmint
