// Collects every run's time and, at the end, prints each case's time against
// its anchors measured in the same run. Benchmarks are named "<case>/<impl>";
// "idmint" is ours, every other impl an anchor.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace idmint::bench {

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // One line per case: our time and its ratio to each anchor, judged by the case's goal.
  void print_ratios() const;

 private:
  std::map<std::string, std::map<std::string, double>> times_;  // case -> impl -> ns
};

}  // namespace idmint::bench
