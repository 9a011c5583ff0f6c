#include "runtime/assertion.h"

#include <windows.h>

#include <cstdlib>

namespace idmint {

void raise_fatal_report(std::uint32_t code, const char* report) {
  const ULONG_PTR report_address = reinterpret_cast<ULONG_PTR>(report);
  RaiseException(code, EXCEPTION_NONCONTINUABLE, 1, &report_address);
  // A handler that tries to resume gets a further exception from the system;
  // should one ever come back, the process still does not run on.
  std::abort();
}

fatal_report_record last_fatal_report() {
  return {0, nullptr};
}

}  // namespace idmint
