// numbers_bench: hex, decimal and checked parsing against their anchors.
#include "ratio_report.h"

#include <benchmark/benchmark.h>

namespace idmint::bench {
void register_hex_benchmarks();
void register_decimal_benchmarks();
void register_parse_benchmarks();
}  // namespace idmint::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  idmint::bench::register_hex_benchmarks();
  idmint::bench::register_decimal_benchmarks();
  idmint::bench::register_parse_benchmarks();
  idmint::bench::ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
