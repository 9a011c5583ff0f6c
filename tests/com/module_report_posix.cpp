#include "com/module_report.h"

#include <gtest/gtest.h>

#include <csignal>

namespace idmint::test {

const char module_report_prefix[] = "idmint: fatal report 0xE0008001: ";

// The module writes its own report line; there is nothing to arm.
void arm_module_report_check(const std::string&) {}

bool module_report_exit(int exit_status) {
  return testing::KilledBySignal(SIGABRT)(exit_status);
}

}  // namespace idmint::test
