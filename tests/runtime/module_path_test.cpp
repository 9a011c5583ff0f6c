#include "runtime/module_path.h"
#include "support/fatal_report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace idmint {
namespace {

void code_of_this_binary() {}

TEST(ModuleFileName, NamesTheLoadedFileThatHoldsTheCode) {
  // The test binary links the module's code, so both live in its file.
  const narrow_string name =
      module_file_name_of(reinterpret_cast<const void*>(&code_of_this_binary));
  EXPECT_EQ(std::string(name.c_str()), test::own_executable_name());
  EXPECT_FALSE(name.empty());
}

TEST(ModuleFileName, AddressOutsideEveryModuleGivesNothing) {
  EXPECT_TRUE(module_file_name_of(reinterpret_cast<const void*>(16)).empty());
}

}  // namespace
}  // namespace idmint
