// Prints, after a run, each case's time against its anchors measured in the
// same run. Benchmarks are named "<case>/<implementation>"; "idmint" is ours,
// every other implementation an anchor.
//
// Each case should run with at least three interleaved repetitions. Ours and
// each anchor are paired repetition by repetition, and a goal is judged by the
// median of those ratios, with the lowest and highest printed beside it, so
// one noisy repetition cannot decide a verdict. A goal that cannot be judged
// (our row or the anchor's missing, too few repetitions, no case at all) is
// reported as not judged, and the summary never says "all goals met" then.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace idmint::bench {

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the tables end up in logs more often than on a terminal.
  ratio_reporter() : ConsoleReporter(OO_None) {}

  // Cases whose name starts with prefix must stay at or below max_ratio
  // (ours / anchor) against the named anchor, or against every anchor when
  // anchor is empty. Only the goals of the longest matching prefix apply to a
  // case, so a general goal can be refined for some cases; several goals of
  // one prefix (one per anchor) all apply.
  void add_goal(std::string prefix, std::string anchor, double max_ratio);

  void ReportRuns(const std::vector<Run>& runs) override;

  // The machine, without the library's note on its own build: Debian 12's
  // Google Benchmark is built without NDEBUG and says so on every run; its
  // checks cost ours and the anchors' rows alike, and verdicts are ratios.
  bool ReportContext(const Context& context) override;

  // Prints the table; false when a goal was missed or could not be judged.
  bool print_ratios(std::FILE* out = stdout) const;

  static constexpr std::size_t min_repetitions = 3;

 private:
  struct goal {
    std::string prefix, anchor;
    double max_ratio;
  };
  std::vector<const goal*> goals_of(const std::string& name) const;

  std::vector<goal> goals_;
  // case -> implementation -> time of each repetition, in ns.
  std::map<std::string, std::map<std::string, std::vector<double>>> times_;
};

}  // namespace idmint::bench
