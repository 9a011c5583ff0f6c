// numbers_bench: hex, decimal and checked parsing against their anchors.
#include "support/ratio_reporter.h"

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
  // Hex must match or beat its fastest anchor; decimal text and the parsers
  // stay within 1.1 of the standard library's charconv.
  reporter.add_goal("hex", "", 1.0);
  reporter.add_goal("to_string", "to_chars", 1.1);
  reporter.add_goal("", "from_chars", 1.1);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
