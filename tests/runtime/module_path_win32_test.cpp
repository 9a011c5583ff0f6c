#include "platform/syscalls.h"
#include "runtime/module_path.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace idmint {
namespace {

// What the fakes answer; each test row sets it.
struct answers {
  BOOL bad_pointer;
  SIZE_T region_size;
  const char* path;       // null: the path query fails
  DWORD reported_length;  // 0: the length of path
};
answers g_answers;
HMODULE g_asked_module = nullptr;
const void* const region_base = reinterpret_cast<const void*>(0x10000000);

BOOL WINAPI fake_is_bad(FARPROC) {
  return g_answers.bad_pointer;
}

SIZE_T WINAPI fake_query(LPCVOID, PMEMORY_BASIC_INFORMATION info, SIZE_T size) {
  if (g_answers.region_size == 0) return 0;
  std::memset(info, 0, size);
  info->AllocationBase = const_cast<void*>(region_base);
  return g_answers.region_size;
}

DWORD WINAPI fake_file_name(HMODULE module, LPSTR path, DWORD size) {
  g_asked_module = module;
  if (g_answers.path == nullptr) return 0;
  std::strncpy(path, g_answers.path, size);
  const DWORD length = static_cast<DWORD>(std::strlen(g_answers.path));
  return g_answers.reported_length != 0 ? g_answers.reported_length : length;
}

struct file_name_case {
  const char* name;
  answers given;
  const char* expected;
};

TEST(ModuleFileNameWin32, CutsAfterTheLastBackslashOrGivesNothing) {
  test::scoped_syscall bad(&platform::syscall_table::IsBadCodePtr, fake_is_bad);
  test::scoped_syscall query(&platform::syscall_table::VirtualQuery, fake_query);
  test::scoped_syscall name(&platform::syscall_table::GetModuleFileNameA, fake_file_name);
  const std::string long_path = "C:\\" + std::string(300, 'a');
  const file_name_case cases[] = {
      {"full path",
       {FALSE, sizeof(MEMORY_BASIC_INFORMATION), "C:\\dir\\sub\\idmint.dll", 0},
       "idmint.dll"},
      {"not code", {TRUE, sizeof(MEMORY_BASIC_INFORMATION), "C:\\idmint.dll", 0}, ""},
      {"region query fails", {FALSE, 0, "C:\\idmint.dll", 0}, ""},
      {"path query fails", {FALSE, sizeof(MEMORY_BASIC_INFORMATION), nullptr, 0}, ""},
      {"no backslash", {FALSE, sizeof(MEMORY_BASIC_INFORMATION), "idmint.dll", 0}, ""},
      {"trailing backslash", {FALSE, sizeof(MEMORY_BASIC_INFORMATION), "C:\\dir\\", 0}, ""},
      {"cut to the buffer",
       {FALSE, sizeof(MEMORY_BASIC_INFORMATION), long_path.c_str(), MAX_PATH},
       ""},
  };
  for (const file_name_case& row : cases) {
    SCOPED_TRACE(row.name);
    g_answers = row.given;
    g_asked_module = nullptr;
    EXPECT_EQ(std::string(module_file_name_of(&row).c_str()), row.expected) << "row " << row.name;
  }
  g_answers = cases[0].given;
  module_file_name_of(&cases[0]);
  // The file asked for is the one at the region's allocation base.
  EXPECT_EQ(g_asked_module, static_cast<HMODULE>(const_cast<void*>(region_base)));
}

}  // namespace
}  // namespace idmint
