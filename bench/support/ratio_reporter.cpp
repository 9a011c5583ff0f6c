#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>

namespace idmint::bench {
namespace {

struct spread {
  double median, low, high;
};

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Ratios of repetitions paired by their order of completion.
spread ratios_of(const std::vector<double>& ours, const std::vector<double>& anchor) {
  const std::size_t n = std::min(ours.size(), anchor.size());
  std::vector<double> ratios;
  for (std::size_t i = 0; i < n; ++i) ratios.push_back(ours[i] / anchor[i]);
  return {median_of(ratios), *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end())};
}

}  // namespace

void ratio_reporter::add_goal(std::string prefix, std::string anchor, double max_ratio) {
  goals_.push_back({std::move(prefix), std::move(anchor), max_ratio});
}

std::vector<const ratio_reporter::goal*> ratio_reporter::goals_of(const std::string& name) const {
  std::vector<const goal*> found;
  std::size_t longest = 0;
  for (const goal& g : goals_) {
    if (name.rfind(g.prefix, 0) != 0) continue;
    if (found.empty() || g.prefix.size() > longest) {
      found.clear();
      longest = g.prefix.size();
    }
    if (g.prefix.size() == longest) found.push_back(&g);
  }
  return found;
}

void ratio_reporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // The registered name, without the suffixes of per-benchmark settings.
    const std::string name = run.run_name.function_name;
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    times_[name.substr(0, slash)][name.substr(slash + 1)].push_back(run.GetAdjustedRealTime());
  }
  ConsoleReporter::ReportRuns(runs);
}

bool ratio_reporter::ReportContext(const Context& context) {
  name_field_width_ = context.name_field_width;
  printed_header_ = false;
  prev_counters_.clear();
  const benchmark::CPUInfo& cpu = context.cpu_info;
  GetOutputStream() << Context::executable_name << ": " << cpu.num_cpus << " CPUs at "
                    << static_cast<long>(cpu.cycles_per_second / 1e6) << " MHz\n";
  return true;
}

bool ratio_reporter::print_ratios(std::FILE* out) const {
  std::fprintf(out, "\n%-30s %12s  %s\n", "case", "idmint ns",
               "ratio idmint/anchor: median [min-max] (goal)");
  std::size_t missed = 0, unjudged = 0;
  std::set<const goal*> used;
  for (const auto& [name, impls] : times_) {
    const std::vector<const goal*> goals = goals_of(name);
    used.insert(goals.begin(), goals.end());
    const auto ours = impls.find("idmint");
    if (ours == impls.end()) {
      std::fprintf(out, "%-30s %12s  no idmint row", name.c_str(), "-");
      if (!goals.empty()) {
        ++unjudged;
        std::fprintf(out, " (not judged)");
      }
      std::fprintf(out, "\n");
      continue;
    }
    std::fprintf(out, "%-30s %12.1f ", name.c_str(), median_of(ours->second));
    std::map<std::string, spread> ratios;
    for (const auto& [impl, ns] : impls) {
      if (impl == "idmint") continue;
      ratios[impl] = ratios_of(ours->second, ns);
      std::fprintf(out, " %s %.3f [%.3f-%.3f]", impl.c_str(), ratios[impl].median, ratios[impl].low,
                   ratios[impl].high);
    }
    for (const goal* g : goals) {
      const char* against = g->anchor.empty() ? "every anchor" : g->anchor.c_str();
      std::vector<double> judged;
      bool complete = !ratios.empty();
      for (const auto& [impl, r] : ratios) {
        if (g->anchor.empty() || g->anchor == impl) judged.push_back(r.median);
      }
      if (!g->anchor.empty() && ratios.count(g->anchor) == 0) complete = false;
      std::size_t repetitions = ours->second.size();
      for (const auto& [impl, ns] : impls) repetitions = std::min(repetitions, ns.size());
      if (!complete || judged.empty() || repetitions < min_repetitions) {
        ++unjudged;
        std::fprintf(out, "  (<= %.2f vs %s: NOT JUDGED, %s)", g->max_ratio, against,
                     !complete || judged.empty() ? "anchor missing" : "fewer than 3 repetitions");
        continue;
      }
      const bool met = *std::max_element(judged.begin(), judged.end()) <= g->max_ratio;
      if (!met) ++missed;
      std::fprintf(out, "  (<= %.2f vs %s: %s)", g->max_ratio, against, met ? "met" : "MISSED");
    }
    std::fprintf(out, "\n");
  }
  for (const goal& g : goals_) {
    if (used.count(&g) != 0) continue;
    ++unjudged;
    std::fprintf(out, "goal \"%s\" <= %.2f vs %s: NOT JUDGED, applies to no case that ran\n",
                 g.prefix.c_str(), g.max_ratio,
                 g.anchor.empty() ? "every anchor" : g.anchor.c_str());
  }
  if (missed == 0 && unjudged == 0) {
    std::fprintf(out, "all goals met\n");
  } else {
    std::fprintf(out, "%zu goal verdicts missed, %zu not judged\n", missed, unjudged);
  }
  return missed == 0 && unjudged == 0;
}

}  // namespace idmint::bench
