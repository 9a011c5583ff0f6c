// Module paths against the real process: this program links the module's
// code, so the module file and the host executable are both this program.
#include "platform/system_types.h"
#include "runtime/module_path.h"
#include "platform/syscalls.h"
#include "support/fatal_report_capture.h"
#include "support/syscall_override.h"
#include "system/folders/native_path.h"
#include "system/folders/module_paths.h"

#include <gtest/gtest.h>

#include <cstring>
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

// The path queries answered by fakes: how each path splits.
const char* g_path = nullptr;  // null: the query fails

SIZE_T WINAPI fake_query(LPCVOID, PMEMORY_BASIC_INFORMATION info, SIZE_T size) {
  std::memset(info, 0, size);
  info->AllocationBase = reinterpret_cast<void*>(0x10000000);
  return sizeof(MEMORY_BASIC_INFORMATION);
}

DWORD WINAPI fake_file_name(HMODULE, LPSTR path, DWORD size) {
  if (g_path == nullptr) return 0;
  std::strncpy(path, g_path, size);
  return static_cast<DWORD>(std::strlen(g_path));
}

struct split_case {
  const char* name;
  const char* path;
  const char* folder;
  const char* file_name;
};

TEST(ModulePaths, PathsSplitAtTheLastSeparator) {
  test::scoped_syscall query(&platform::syscall_table::VirtualQuery, fake_query);
  test::scoped_syscall file(&platform::syscall_table::GetModuleFileNameA, fake_file_name);
  const split_case cases[] = {
      {"full path", "C:\\dir\\sub\\idmint.dll", "C:\\dir\\sub\\", "idmint.dll"},
      {"at the top", "\\idmint.dll", "\\", "idmint.dll"},
      {"does not split", "idmint.dll", "", ""},
      {"ends with the separator", "C:\\dir\\", "C:\\dir\\", ""},
      {"query fails", nullptr, "", ""},
  };
  for (const split_case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string path = row.path != nullptr ? test::native_path(row.path) : std::string();
    g_path = row.path != nullptr ? path.c_str() : nullptr;
    EXPECT_EQ(text(host_executable_path()), path) << row.name;
    EXPECT_EQ(text(module_path()), path) << row.name;
    EXPECT_EQ(text(host_executable_folder()), test::native_path(row.folder)) << row.name;
    EXPECT_EQ(text(module_folder()), test::native_path(row.folder)) << row.name;
    EXPECT_EQ(text(module_file_name()), row.file_name) << row.name;
  }
}

}  // namespace
}  // namespace idmint
