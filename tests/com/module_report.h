// Watching for the module's fatal reports in a death-test child.
//
//   EXPECT_EXIT({ arm_module_report_check(report); ...; }, module_report_exit,
//               module_report_pattern(tail));
//
// On Windows a vectored exception handler checks the exception raised inside
// the module file (code 0xE0008001, not continuable, one parameter) and that
// its report equals `report`, prints "fatal report caught: <report>" and ends
// the child with report_matched. On POSIX the module itself prints
// "idmint: fatal report 0xE0008001: <report>" and aborts.
#pragma once

#include <string>

namespace idmint::test {

void arm_module_report_check(const std::string& report);

// How the child ends after the report.
bool module_report_exit(int exit_status);

// What the report line starts with on this platform.
extern const char module_report_prefix[];

// A death-test pattern for the report line that ends in `tail`, matched literally.
std::string module_report_pattern(const std::string& tail);

}  // namespace idmint::test
