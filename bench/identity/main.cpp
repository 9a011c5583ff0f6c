// identity_bench: the composer beside the platform calls it has to make.
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace idmint::bench {
void register_compose_benchmarks();
}  // namespace idmint::bench

int main(int argc, char** argv) {
  // The real platform calls, against a data folder of the benchmark's own.
  const auto data = std::filesystem::temp_directory_path() / "idmint-bench-data";
  std::filesystem::create_directories(data);
  setenv("IDMINT_DATA_DIR", data.c_str(), 1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  idmint::bench::register_compose_benchmarks();
  idmint::bench::ratio_reporter reporter;
  // The composer's own work may add at most 1% to the calls it makes.
  reporter.add_goal("compose_peer_id", "platform_calls", 1.01);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
