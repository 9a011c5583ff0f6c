// Catches the module's fatal reports in a death-test child, through the same
// path that the process's own handler would see them.
//
//   EXPECT_EXIT(
//       {
//         test::catch_fatal_report(expected_report);
//         raise_assertion("x", "f", 7);
//       },
//       testing::ExitedWithCode(test::report_matched), "fatal report caught");
//
// Windows: a vectored exception handler that runs during dispatch, checks
// code 0xE0008001, flags EXCEPTION_NONCONTINUABLE and one parameter, and
// reads the report at parameter 0. POSIX: a SIGABRT handler that reads the
// record the raise left. Either writes "fatal report caught: <report>" to
// standard error and ends the process with report_matched when the code and
// the report are as expected, or with report_mismatched otherwise.
#pragma once

#include <string>

namespace idmint::test {

inline constexpr int report_matched = 42;
inline constexpr int report_mismatched = 43;

// An extra condition checked in the handler, with the report at hand; the
// module lock count, for example.
using fatal_report_check = bool (*)();

void catch_fatal_report(const std::string& expected_report,
                        fatal_report_check extra_check = nullptr);

// The file name, without folder, of the running executable.
std::string own_executable_name();

}  // namespace idmint::test
