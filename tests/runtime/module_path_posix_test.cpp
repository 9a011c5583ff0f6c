#include "platform/syscalls.h"
#include "runtime/module_path.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <string>

namespace idmint {
namespace {

struct answers {
  int result;
  const char* file;
};
answers g_answers;

int fake_dladdr(const void*, Dl_info* info) {
  info->dli_fname = g_answers.file;
  return g_answers.result;
}

struct file_name_case {
  const char* name;
  answers given;
  const char* expected;
};

TEST(ModuleFileNamePosix, CutsAfterTheLastSlashOrGivesNothing) {
  test::scoped_syscall lookup(&platform::syscall_table::dladdr, fake_dladdr);
  const file_name_case cases[] = {
      {"full path", {1, "/usr/lib/idmint/libidmint.so"}, "libidmint.so"},
      {"not in any object", {0, "/usr/lib/libidmint.so"}, ""},
      {"no file name", {1, nullptr}, ""},
      {"no slash", {1, "libidmint.so"}, ""},
      {"trailing slash", {1, "/usr/lib/"}, ""},
  };
  for (const file_name_case& row : cases) {
    SCOPED_TRACE(row.name);
    g_answers = row.given;
    EXPECT_EQ(std::string(module_file_name_of(&row).c_str()), row.expected) << "row " << row.name;
  }
}

}  // namespace
}  // namespace idmint
