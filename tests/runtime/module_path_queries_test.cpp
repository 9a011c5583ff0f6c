// The module lookup over the platform's three module queries, with fakes: on
// both platforms the same probe, region query and path query decide.
#include "platform/syscalls.h"
#include "runtime/module_path.h"
#include "support/syscall_override.h"
#include "system/folders/native_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace idmint {
namespace {

using test::native_path;

// What the fakes answer; each test row sets it.
struct answers {
  BOOL bad_pointer;
  bool region_found;      // false: the region query fails
  const void* base;       // the region's allocation base
  const char* path;       // null: the path query fails
  DWORD reported_length;  // 0: the length of path
};
answers g_answers;
std::string g_path;
HMODULE g_asked_module = nullptr;
int g_path_queries = 0;
const void* const region_base = reinterpret_cast<const void*>(0x10000000);

BOOL WINAPI fake_is_bad(FARPROC) {
  return g_answers.bad_pointer;
}

SIZE_T WINAPI fake_query(LPCVOID, PMEMORY_BASIC_INFORMATION info, SIZE_T size) {
  if (!g_answers.region_found) return 0;
  std::memset(info, 0, size);
  info->AllocationBase = const_cast<void*>(g_answers.base);
  return sizeof(MEMORY_BASIC_INFORMATION);
}

DWORD WINAPI fake_file_name(HMODULE module, LPSTR path, DWORD size) {
  g_asked_module = module;
  ++g_path_queries;
  if (g_answers.path == nullptr) return 0;
  std::strncpy(path, g_path.c_str(), size);
  const DWORD length = static_cast<DWORD>(g_path.size());
  return g_answers.reported_length != 0 ? g_answers.reported_length : length;
}

class ModuleQueries : public testing::Test {
 protected:
  test::scoped_syscall<decltype(platform::syscall_table::IsBadCodePtr)> bad_{
      &platform::syscall_table::IsBadCodePtr, fake_is_bad};
  test::scoped_syscall<decltype(platform::syscall_table::VirtualQuery)> query_{
      &platform::syscall_table::VirtualQuery, fake_query};
  test::scoped_syscall<decltype(platform::syscall_table::GetModuleFileNameA)> name_{
      &platform::syscall_table::GetModuleFileNameA, fake_file_name};

  void answer(const answers& given) {
    g_answers = given;
    g_path = given.path != nullptr ? native_path(given.path) : std::string();
    g_asked_module = nullptr;
    g_path_queries = 0;
  }
};

struct file_name_case {
  const char* name;
  answers given;
  const char* expected;
};

TEST_F(ModuleQueries, FileNameIsCutAfterTheLastSeparatorOrGivesNothing) {
  const std::string long_path = "C:\\" + std::string(300, 'a');
  const file_name_case cases[] = {
      {"full path", {FALSE, true, region_base, "C:\\dir\\sub\\idmint.dll", 0}, "idmint.dll"},
      {"not code", {TRUE, true, region_base, "C:\\idmint.dll", 0}, ""},
      {"region query fails", {FALSE, false, region_base, "C:\\idmint.dll", 0}, ""},
      {"free region", {FALSE, true, nullptr, "C:\\host.exe", 0}, ""},
      {"path query fails", {FALSE, true, region_base, nullptr, 0}, ""},
      {"no separator", {FALSE, true, region_base, "idmint.dll", 0}, ""},
      {"other slash only", {FALSE, true, region_base, "C:/dir/idmint.dll", 0}, ""},
      {"trailing separator", {FALSE, true, region_base, "C:\\dir\\", 0}, ""},
      {"cut to the buffer", {FALSE, true, region_base, long_path.c_str(), MAX_PATH}, ""},
  };
  for (const file_name_case& row : cases) {
    SCOPED_TRACE(row.name);
    answer(row.given);
    // "/" is this platform's separator on POSIX, so that row names a file there.
    const bool slash_row = std::strcmp(row.name, "other slash only") == 0;
    const std::string expected =
        slash_row && platform::path_separator == '/' ? "idmint.dll" : row.expected;
    EXPECT_EQ(std::string(module_file_name_of(&row).c_str()), expected) << "row " << row.name;
  }
}

TEST_F(ModuleQueries, PathIsAskedForTheModuleAtTheAllocationBase) {
  answer({FALSE, true, region_base, "C:\\dir\\idmint.dll", 0});
  code_module found;
  ASSERT_TRUE(find_code_module(&found, found));
  EXPECT_EQ(found.base, region_base);
  EXPECT_EQ(std::string(found.path.c_str()), native_path("C:\\dir\\idmint.dll"));
  EXPECT_EQ(g_asked_module, static_cast<HMODULE>(const_cast<void*>(region_base)));
}

// A free region reports no allocation base; asking for the file of a null
// handle would name the main executable as the holder of the address.
TEST_F(ModuleQueries, FreeRegionIsNoModuleAndAsksNoPath) {
  answer({FALSE, true, nullptr, "C:\\host.exe", 0});
  code_module found;
  EXPECT_FALSE(find_code_module(&found, found));
  EXPECT_EQ(g_path_queries, 0);
}

TEST_F(ModuleQueries, MainExecutableIsTheNullModule) {
  answer({FALSE, true, region_base, "C:\\bin\\host.exe", 0});
  g_asked_module = reinterpret_cast<HMODULE>(1);
  EXPECT_EQ(std::string(main_executable_path().c_str()), native_path("C:\\bin\\host.exe"));
  EXPECT_EQ(g_asked_module, nullptr);
}

}  // namespace
}  // namespace idmint
