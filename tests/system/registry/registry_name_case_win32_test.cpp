// The registry's case table beside the system's own upper case, which the
// Windows registry compares names with, for every 16-bit unit.
#include "system/registry/registry_name_case.h"

#include "platform/system_types.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace idmint {
namespace {

TEST(RegistryNameCase, MatchesTheSystemsUpperCaseForEveryUnit) {
  using upcase_fn = WCHAR(WINAPI*)(WCHAR);
  const auto upcase = reinterpret_cast<upcase_fn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlUpcaseUnicodeChar")));
  ASSERT_NE(upcase, nullptr);
  int differences = 0;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const auto unit = static_cast<wide_char>(code);
    if (registry_upper_case(unit) != upcase(unit) && ++differences <= 10) {
      ADD_FAILURE() << std::hex << "U+" << code << ": ours " << registry_upper_case(unit)
                    << ", the system's " << upcase(unit);
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace idmint
