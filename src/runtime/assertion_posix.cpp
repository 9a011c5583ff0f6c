#include "runtime/assertion.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace idmint {

namespace {

// Filled before SIGABRT is raised and read from the process's signal handler,
// so it is touched only by atomic loads and stores.
std::uint32_t g_report_code = 0;
const char* g_report_text = nullptr;

void write_all(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void write_text(const char* text) {
  write_all(text, std::strlen(text));
}

}  // namespace

void raise_fatal_report(std::uint32_t code, const char* report) {
  __atomic_store_n(&g_report_code, code, __ATOMIC_SEQ_CST);
  __atomic_store_n(&g_report_text, report, __ATOMIC_SEQ_CST);

  char code_text[] = "0x00000000";
  for (int digit = 0; digit < 8; ++digit)
    code_text[9 - digit] = "0123456789ABCDEF"[(code >> (4 * digit)) & 0xF];
  write_text("idmint: fatal report ");
  write_text(code_text);
  write_text(": ");
  write_text(report);
  write_text("\n");
  std::abort();
}

fatal_report_record last_fatal_report() {
  return {__atomic_load_n(&g_report_code, __ATOMIC_SEQ_CST),
          __atomic_load_n(&g_report_text, __ATOMIC_SEQ_CST)};
}

}  // namespace idmint
