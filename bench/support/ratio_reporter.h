// Prints, after a run, each case's time against its anchors measured in the
// same run. Benchmarks are named "<case>/<implementation>"; "idmint" is ours,
// every other implementation an anchor. With repetitions the fastest run of
// each stands for it, since noise only adds time.
#pragma once

#include <benchmark/benchmark.h>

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
  // anchor is empty. The first matching goal applies; cases without one are
  // only printed.
  void add_goal(std::string prefix, std::string anchor, double max_ratio);

  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints the table; false when a goal was missed.
  bool print_ratios() const;

 private:
  struct goal {
    std::string prefix, anchor;
    double max_ratio;
  };
  const goal* goal_of(const std::string& name) const;

  std::vector<goal> goals_;
  std::map<std::string, std::map<std::string, double>> times_;  // case -> impl -> ns
};

}  // namespace idmint::bench
