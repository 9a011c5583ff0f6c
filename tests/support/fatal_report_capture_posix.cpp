#include "support/fatal_report_capture_common.h"

#include "runtime/assertion.h"

#include <signal.h>
#include <unistd.h>

namespace idmint::test {
namespace {

void on_abort(int) {
  const fatal_report_record record = last_fatal_report();
  detail::finish(record.code == 0xE0008001u, record.report);
}

}  // namespace

void catch_fatal_report(const std::string& expected_report, fatal_report_check extra_check) {
  detail::expected_report() = expected_report;
  detail::extra_check() = extra_check;
  struct sigaction action {};
  action.sa_handler = on_abort;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, nullptr);
}

std::string own_executable_name() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  const std::string text(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  return text.substr(text.find_last_of('/') + 1);
}

}  // namespace idmint::test
