#include "ratio_report.h"

#include <cstdio>

namespace idmint::bench {

namespace {

// The goal of each family: hex must match or beat its fastest anchor; the
// others stay within 1.1 of the standard library's charconv anchor.
struct goal {
  const char* anchor;  // null: the fastest anchor
  double ratio;
};

goal goal_of(const std::string& name) {
  if (name.rfind("hex", 0) == 0) return {nullptr, 1.0};
  if (name.rfind("to_string", 0) == 0) return {"to_chars", 1.1};
  return {"from_chars", 1.1};
}

}  // namespace

void ratio_reporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    const std::string name = run.benchmark_name();
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    // With repetitions the fastest one stands for the run: noise only adds time.
    const std::string case_name = name.substr(0, slash);
    const std::string impl = name.substr(slash + 1);
    auto& impls = times_[case_name];
    const auto found = impls.find(impl);
    const double ns = run.GetAdjustedRealTime();
    if (found == impls.end() || ns < found->second) impls[impl] = ns;
  }
  ConsoleReporter::ReportRuns(runs);
}

void ratio_reporter::print_ratios() const {
  std::printf("\n%-26s %12s  %s\n", "case", "idmint ns", "ratio idmint/anchor (goal)");
  bool all_met = true;
  for (const auto& [name, impls] : times_) {
    const auto ours = impls.find("idmint");
    if (ours == impls.end()) continue;
    const goal g = goal_of(name);
    double judged = 0;
    std::printf("%-26s %12.1f ", name.c_str(), ours->second);
    for (const auto& [impl, ns] : impls) {
      if (impl == "idmint") continue;
      const double ratio = ours->second / ns;
      std::printf(" %s %.2f", impl.c_str(), ratio);
      if (g.anchor == nullptr ? ratio > judged : impl == g.anchor) judged = ratio;
    }
    const bool met = judged <= g.ratio;
    all_met = all_met && met;
    std::printf("  (<= %.1f vs %s: %s)\n", g.ratio, g.anchor ? g.anchor : "fastest",
                met ? "met" : "MISSED");
  }
  std::printf("%s\n", all_met ? "all goals met" : "some goals missed");
}

}  // namespace idmint::bench
