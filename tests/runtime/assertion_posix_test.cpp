#include "runtime/assertion.h"

#include <gtest/gtest.h>

#include <csignal>

namespace idmint {
namespace {

// Without a handler of its own the process ends on SIGABRT after the one line
// on standard error.
TEST(AssertionReportPosix, UnhandledReportEndsTheProcessWithItsLine) {
  EXPECT_EXIT(raise_assertion(narrow_string("x"), "f", 7), testing::KilledBySignal(SIGABRT),
              "idmint: fatal report 0xE0008001: x not ture, file: f, line: 7\n");
  EXPECT_EXIT(raise_assertion_detail("p", narrow_string(""), "g.cpp", -3),
              testing::KilledBySignal(SIGABRT),
              "idmint: fatal report 0xE0008001: p not true, detail:  file: g.cpp line: -3\n");
}

}  // namespace
}  // namespace idmint
