// What the platform handlers of fatal_report_capture share.
#pragma once

#include "support/fatal_report_capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace idmint::test::detail {

inline std::string& expected_report() {
  static std::string text;
  return text;
}

inline fatal_report_check& extra_check() {
  static fatal_report_check check = nullptr;
  return check;
}

// fields_ok: the platform's own checks of the record (code, flags, count).
[[noreturn]] inline void finish(bool fields_ok, const char* report) {
  const std::string seen = report == nullptr ? std::string("<null>") : std::string(report);
  std::fprintf(stderr, "fatal report caught: %s\n", seen.c_str());
  if (!fields_ok) std::fprintf(stderr, "fatal report fields wrong\n");
  const bool text_ok = report != nullptr && seen == expected_report();
  if (!text_ok) std::fprintf(stderr, "expected report: %s\n", expected_report().c_str());
  const bool extra_ok = extra_check() == nullptr || extra_check()();
  if (!extra_ok) std::fprintf(stderr, "extra check failed\n");
  std::fflush(stderr);
  std::_Exit(fields_ok && text_ok && extra_ok ? report_matched : report_mismatched);
}

}  // namespace idmint::test::detail
