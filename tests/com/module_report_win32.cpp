#include "com/module_report.h"

#include "support/fatal_report_capture.h"

#include <gtest/gtest.h>

namespace idmint::test {

const char module_report_prefix[] = "fatal report caught: ";

void arm_module_report_check(const std::string& report) {
  catch_fatal_report(report);
}

bool module_report_exit(int exit_status) {
  return testing::ExitedWithCode(report_matched)(exit_status);
}

}  // namespace idmint::test
