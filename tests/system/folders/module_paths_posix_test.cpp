// Module paths of objects that the loader names by a relative path: the
// path query still gives their full path.
#include "com/module_file.h"
#include "platform/syscalls.h"
#include "support/memory_pages.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace idmint {
namespace {

namespace fs = std::filesystem;

TEST(ModulePathsPosix, LibraryLoadedByARelativePathHasItsFullPath) {
  const fs::path file = test::file_beside_program(SIBLING_MODULE_FILE_NAME);
  const fs::path previous = fs::current_path();
  fs::current_path(file.parent_path());
  void* module = dlopen((std::string("./") + SIBLING_MODULE_FILE_NAME).c_str(), RTLD_NOW);
  fs::current_path(previous);
  ASSERT_NE(module, nullptr);
  char path[MAX_PATH];
  const DWORD length = platform::syscalls().GetModuleFileNameA(
      const_cast<void*>(test::loaded_module_base(module)), path, sizeof(path));
  EXPECT_EQ(std::string(path, length), fs::canonical(file).string());
  dlclose(module);
}

TEST(ModulePathsPosix, PathQueryCutsToTheBufferAsWindowsDoes) {
  char path[8];
  const DWORD length = platform::syscalls().GetModuleFileNameA(nullptr, path, sizeof(path));
  EXPECT_EQ(length, sizeof(path));
  EXPECT_EQ(path[sizeof(path) - 1], '\0');
  EXPECT_EQ(platform::syscalls().GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// A handle is a module's base: an address inside a module is no handle.
TEST(ModulePathsPosix, AddressThatIsNoModuleBaseHasNoPath) {
  char path[MAX_PATH];
  const void* inside = reinterpret_cast<const char*>(test::program_base()) + 1;
  EXPECT_EQ(platform::syscalls().GetModuleFileNameA(const_cast<void*>(inside), path, sizeof(path)),
            0u);
  EXPECT_EQ(platform::syscalls().GetLastError(), ERROR_MOD_NOT_FOUND);
  test::memory_pages pages;
  EXPECT_EQ(platform::syscalls().GetModuleFileNameA(pages.address(), path, sizeof(path)), 0u);
}

}  // namespace
}  // namespace idmint
