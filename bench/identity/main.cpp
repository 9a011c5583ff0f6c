// identity_bench: the composer beside the platform calls it has to make, and
// whole runs of the idmint tool with a large INI file beside a small one.
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace idmint::bench {
void register_compose_benchmarks();
void register_tool_run_benchmarks(const std::filesystem::path& root);
}  // namespace idmint::bench

int main(int argc, char** argv) {
  // The real platform calls, against a data folder of the benchmark's own.
  const auto data = std::filesystem::temp_directory_path() / "idmint-bench-data";
  std::filesystem::create_directories(data);
  setenv("IDMINT_DATA_DIR", data.c_str(), 1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  idmint::bench::register_compose_benchmarks();
  idmint::bench::register_tool_run_benchmarks(data / "tool-runs");
  idmint::bench::ratio_reporter reporter;
  // The composer's own work may add at most 1% to the calls it makes.
  reporter.add_goal("compose_peer_id", "platform_calls", 1.01);
  // A large INI file may add at most 30% to a whole run of the tool.
  reporter.add_goal("idmint_run", "small_ini", 1.3);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
