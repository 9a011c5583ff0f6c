// Reports of broken internal invariants. A report is one line of text; raising
// it ends the current operation for good: the call never returns.
//
// Windows: a non-continuable structured exception with code
// assertion_exception_code and one parameter, the address of the report's
// zero-terminated text. The text lives in the raising frame, so it is readable
// while the exception is dispatched (vectored handlers, filters); a handler
// that keeps it copies it then.
//
// POSIX, which has no structured exceptions: the code and the report are
// stored in the process-wide record that last_fatal_report() returns, the line
// "idmint: fatal report 0xE0008001: <report>" is written to standard error,
// and abort() raises SIGABRT, the process's path for fatal reports. The record
// is filled before the signal is raised and the raising frame never unwinds,
// so a SIGABRT handler reads the whole report.
#pragma once

#include "runtime/allocation.h"

#include <cstdint>

namespace idmint {

inline constexpr std::uint32_t assertion_exception_code = 0xE0008001u;

// "<expression> not true, detail: <detail> file: <file> line: <line>"
[[noreturn]] void raise_assertion_detail(const char* expression, const narrow_string& detail,
                                         const char* file, std::int32_t line);

// "<expression> not ture, file: <file>, line: <line>"
[[noreturn]] void raise_assertion(narrow_string expression, const char* file, std::int32_t line);

// What the POSIX raise leaves for the process's handler of fatal reports.
struct fatal_report_record {
  std::uint32_t code;
  const char* report;  // zero-terminated; null until a report is raised
};

// Hands a composed report to the platform's fatal report path.
[[noreturn]] void raise_fatal_report(std::uint32_t code, const char* report);

// The record of the last raise (POSIX); code 0 and a null report elsewhere.
fatal_report_record last_fatal_report();

}  // namespace idmint
