#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace idmint::bench {

void ratio_reporter::add_goal(std::string prefix, std::string anchor, double max_ratio) {
  goals_.push_back({std::move(prefix), std::move(anchor), max_ratio});
}

const ratio_reporter::goal* ratio_reporter::goal_of(const std::string& name) const {
  for (const goal& g : goals_) {
    if (name.rfind(g.prefix, 0) == 0) return &g;
  }
  return nullptr;
}

void ratio_reporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // The registered name, without the suffixes of per-benchmark settings.
    const std::string name = run.run_name.function_name;
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    auto& impls = times_[name.substr(0, slash)];
    const std::string impl = name.substr(slash + 1);
    const double ns = run.GetAdjustedRealTime();
    const auto found = impls.find(impl);
    if (found == impls.end() || ns < found->second) impls[impl] = ns;
  }
  ConsoleReporter::ReportRuns(runs);
}

bool ratio_reporter::print_ratios() const {
  std::printf("\n%-30s %12s  %s\n", "case", "idmint ns", "ratio idmint/anchor (goal)");
  bool all_met = true;
  for (const auto& [name, impls] : times_) {
    const auto ours = impls.find("idmint");
    if (ours == impls.end()) continue;
    const goal* g = goal_of(name);
    double judged = 0;
    std::printf("%-30s %12.1f ", name.c_str(), ours->second);
    for (const auto& [impl, ns] : impls) {
      if (impl == "idmint") continue;
      const double ratio = ours->second / ns;
      std::printf(" %s %.3f", impl.c_str(), ratio);
      if (g != nullptr && (g->anchor.empty() || g->anchor == impl)) {
        judged = std::max(judged, ratio);
      }
    }
    if (g != nullptr) {
      const bool met = judged <= g->max_ratio;
      all_met = all_met && met;
      std::printf("  (<= %.2f vs %s: %s)", g->max_ratio,
                  g->anchor.empty() ? "every anchor" : g->anchor.c_str(), met ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  std::printf("%s\n", all_met ? "all goals met" : "some goals missed");
  return all_met;
}

}  // namespace idmint::bench
