#include "support/ratio_reporter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace idmint::bench {
namespace {

struct row {
  std::string name;  // "<case>/<implementation>"
  std::vector<double> ns;
};

struct goal_spec {
  std::string prefix, anchor;
  double max_ratio;
};

struct verdict {
  bool all_met;
  std::string table;
};

benchmark::BenchmarkReporter::Run run_of(const std::string& name, double ns) {
  benchmark::BenchmarkReporter::Run run;
  run.run_name.function_name = name;
  run.run_type = benchmark::BenchmarkReporter::Run::RT_Iteration;
  run.iterations = 1;
  run.time_unit = benchmark::kNanosecond;
  run.real_accumulated_time = ns * 1e-9;
  run.cpu_accumulated_time = ns * 1e-9;
  return run;
}

// Feeds the repetitions interleaved, as the runner reports them.
verdict judge(const std::vector<goal_spec>& goals, const std::vector<row>& rows) {
  ratio_reporter reporter;
  std::ostringstream console;
  reporter.SetOutputStream(&console);
  reporter.SetErrorStream(&console);
  for (const goal_spec& g : goals) reporter.add_goal(g.prefix, g.anchor, g.max_ratio);
  std::size_t most = 0;
  for (const row& r : rows) most = std::max(most, r.ns.size());
  for (std::size_t i = 0; i < most; ++i) {
    for (const row& r : rows) {
      if (i < r.ns.size()) reporter.ReportRuns({run_of(r.name, r.ns[i])});
    }
  }
  std::FILE* out = std::tmpfile();
  const bool all_met = reporter.print_ratios(out);
  std::string table;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) table.push_back(static_cast<char>(c));
  std::fclose(out);
  return {all_met, table};
}

TEST(RatioReporter, VerdictsAndTheirSummary) {
  const struct {
    const char* label;
    std::vector<goal_spec> goals;
    std::vector<row> rows;
    bool all_met;
    std::vector<const char*> expected;
  } cases[] = {
      {"met by the median of paired repetitions",
       {{"enc", "", 1.0}},
       {{"enc/8/idmint", {9, 9, 15}}, {"enc/8/anchor", {10, 10, 10}}},
       true,
       {"anchor 0.900 [0.900-1.500]", "met", "all goals met"}},
      {"missed by the median",
       {{"enc", "anchor", 1.0}},
       {{"enc/8/idmint", {12, 12, 9}}, {"enc/8/anchor", {10, 10, 10}}},
       false,
       {"MISSED", "1 goal verdicts missed, 0 not judged"}},
      {"anchor never ran",
       {{"enc", "anchor", 1.0}},
       {{"enc/8/idmint", {9, 9, 9}}, {"enc/8/other", {10, 10, 10}}},
       false,
       {"NOT JUDGED, anchor missing", "0 goal verdicts missed, 1 not judged"}},
      {"no anchor at all",
       {{"enc", "", 1.0}},
       {{"enc/8/idmint", {9, 9, 9}}},
       false,
       {"NOT JUDGED, anchor missing"}},
      {"our row missing",
       {{"enc", "", 1.0}},
       {{"enc/8/anchor", {10, 10, 10}}},
       false,
       {"no idmint row (not judged)", "0 goal verdicts missed, 1 not judged"}},
      {"too few repetitions",
       {{"enc", "", 1.0}},
       {{"enc/8/idmint", {9, 9}}, {"enc/8/anchor", {10, 10}}},
       false,
       {"NOT JUDGED, fewer than 3 repetitions"}},
      {"goal matching nothing that ran",
       {{"enc", "", 1.0}, {"dec", "", 1.0}},
       {{"enc/8/idmint", {9, 9, 9}}, {"enc/8/anchor", {10, 10, 10}}},
       false,
       {"goal \"dec\" <= 1.00 vs every anchor: NOT JUDGED"}},
      {"longest prefix refines the general goal",
       {{"enc", "", 0.5}, {"enc/8", "anchor", 0.95}},
       {{"enc/8/idmint", {9, 9, 9}}, {"enc/8/anchor", {10, 10, 10}}},
       false,
       {"(<= 0.95 vs anchor: met)", "goal \"enc\" <= 0.50"}},
      {"several anchors of one prefix all apply",
       {{"enc", "fast", 0.5}, {"enc", "copy", 2.0}},
       {{"enc/8/idmint", {9, 9, 9}}, {"enc/8/fast", {10, 10, 10}}, {"enc/8/copy", {5, 5, 5}}},
       false,
       {"(<= 0.50 vs fast: MISSED)", "(<= 2.00 vs copy: met)"}},
  };
  for (const auto& c : cases) {
    const verdict v = judge(c.goals, c.rows);
    EXPECT_EQ(v.all_met, c.all_met) << c.label << "\n" << v.table;
    for (const char* text : c.expected) {
      EXPECT_NE(v.table.find(text), std::string::npos) << c.label << ": no \"" << text << "\" in\n"
                                                       << v.table;
    }
    if (!c.all_met) {
      EXPECT_EQ(v.table.find("all goals met"), std::string::npos) << c.label;
    }
  }
}

}  // namespace
}  // namespace idmint::bench
