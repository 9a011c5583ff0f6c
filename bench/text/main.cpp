// text_bench: Base64 and the UTF conversions against their anchors in one
// run, then the table of ratios.
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

namespace idmint::bench {
void register_base64_benchmarks();
void add_base64_goals(ratio_reporter& reporter);
void register_utf_benchmarks();
void add_utf_goals(ratio_reporter& reporter);
}  // namespace idmint::bench

int main(int argc, char** argv) {
  idmint::bench::register_base64_benchmarks();
  idmint::bench::register_utf_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  idmint::bench::ratio_reporter reporter;
  idmint::bench::add_base64_goals(reporter);
  idmint::bench::add_utf_goals(reporter);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
