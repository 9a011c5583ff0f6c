#include "runtime/assertion.h"

#include <utility>

namespace idmint {

namespace {

// Signed decimal into a 256-byte buffer, as the runtime's integer-to-text
// routine writes it with radix 10.
void append_line(narrow_string& report, std::int32_t line) {
  char buffer[256];
  char* end = buffer + sizeof(buffer);
  char* start = end;
  // Work on the magnitude as unsigned so that the smallest value has one.
  std::uint32_t magnitude =
      line < 0 ? 0u - static_cast<std::uint32_t>(line) : static_cast<std::uint32_t>(line);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (line < 0) *--start = '-';
  report.append(start, end);
}

}  // namespace

void raise_assertion_detail(const char* expression, const narrow_string& detail, const char* file,
                            std::int32_t line) {
  narrow_string report(expression);
  report += " not true, detail: ";
  report += detail;
  report += " file: ";
  report += file;
  report += " line: ";
  append_line(report, line);
  raise_fatal_report(assertion_exception_code, report.c_str());
}

void raise_assertion(narrow_string expression, const char* file, std::int32_t line) {
  narrow_string report(std::move(expression));
  report += " not ture, file: ";
  report += file;
  report += ", line: ";
  append_line(report, line);
  raise_fatal_report(assertion_exception_code, report.c_str());
}

}  // namespace idmint
