#include "support/fatal_report_capture_common.h"

#include <windows.h>

namespace idmint::test {
namespace {

LONG WINAPI on_exception(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode != 0xE0008001u) return EXCEPTION_CONTINUE_SEARCH;
  const bool fields_ok =
      record->ExceptionFlags == EXCEPTION_NONCONTINUABLE && record->NumberParameters == 1;
  const char* report = record->NumberParameters >= 1
                           ? reinterpret_cast<const char*>(record->ExceptionInformation[0])
                           : nullptr;
  detail::finish(fields_ok, report);
}

}  // namespace

void catch_fatal_report(const std::string& expected_report, fatal_report_check extra_check) {
  detail::expected_report() = expected_report;
  detail::extra_check() = extra_check;
  AddVectoredExceptionHandler(1, on_exception);
}

std::string own_executable_name() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  const std::string text(path, length);
  return text.substr(text.find_last_of('\\') + 1);
}

}  // namespace idmint::test
