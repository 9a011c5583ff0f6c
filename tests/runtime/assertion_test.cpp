#include "runtime/assertion.h"
#include "support/fatal_report_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace idmint {
namespace {

struct detail_case {
  const char* name;
  const char* expression;
  const char* detail;
  const char* file;
  std::int32_t line;
  const char* report;
};

const detail_case detail_cases[] = {
    {"plain", "x", "d", "f", 7, "x not true, detail: d file: f line: 7"},
    {"empty detail keeps both blanks", "x", "", "f", 7, "x not true, detail:  file: f line: 7"},
    {"negative line", "a == b", "who", "g.cpp", -12,
     "a == b not true, detail: who file: g.cpp line: -12"},
    {"largest line", "x", "d", "f", INT_MAX, "x not true, detail: d file: f line: 2147483647"},
    {"smallest line", "x", "d", "f", INT_MIN, "x not true, detail: d file: f line: -2147483648"},
    {"zero line", "", "d", "", 0, " not true, detail: d file:  line: 0"},
};

TEST(AssertionReport, DetailedReportReachesTheFatalReportHandler) {
  for (const detail_case& row : detail_cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EXIT(
        {
          test::catch_fatal_report(row.report);
          raise_assertion_detail(row.expression, narrow_string(row.detail), row.file, row.line);
        },
        testing::ExitedWithCode(test::report_matched), "fatal report caught")
        << "row " << row.name;
  }
}

TEST(AssertionReport, DetailTextMayHoldAnyBytesUpToItsLength) {
  // The report is zero-terminated text: a zero byte inside the detail ends
  // what the handler sees.
  EXPECT_EXIT(
      {
        test::catch_fatal_report("x not true, detail: ab");
        raise_assertion_detail("x", narrow_string("ab\0cd", 5), "f", 1);
      },
      testing::ExitedWithCode(test::report_matched), "fatal report caught");
}

struct plain_case {
  const char* name;
  const char* expression;
  const char* file;
  std::int32_t line;
  const char* report;
};

const plain_case plain_cases[] = {
    {"plain", "x", "f", 7, "x not ture, file: f, line: 7"},
    {"negative line", "p != 0", "h.cpp", -1, "p != 0 not ture, file: h.cpp, line: -1"},
    {"largest line", "x", "f", INT_MAX, "x not ture, file: f, line: 2147483647"},
    {"smallest line", "x", "f", INT_MIN, "x not ture, file: f, line: -2147483648"},
};

TEST(AssertionReport, PlainReportReachesTheFatalReportHandler) {
  for (const plain_case& row : plain_cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EXIT(
        {
          test::catch_fatal_report(row.report);
          raise_assertion(narrow_string(row.expression), row.file, row.line);
        },
        testing::ExitedWithCode(test::report_matched), "fatal report caught")
        << "row " << row.name;
  }
}

TEST(AssertionReport, LongTextsAreNotCut) {
  const std::string expression(1000, 'e');
  const std::string detail(5000, 'd');
  const std::string expected = expression + " not true, detail: " + detail + " file: f line: 3";
  EXPECT_EXIT(
      {
        test::catch_fatal_report(expected);
        raise_assertion_detail(expression.c_str(), narrow_string(detail.c_str()), "f", 3);
      },
      testing::ExitedWithCode(test::report_matched), "fatal report caught");
}

}  // namespace
}  // namespace idmint
