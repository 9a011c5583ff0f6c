// registry_bench: reads through the registry calls beside one SQLite query of
// the same store file.
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

namespace idmint::bench {
void register_registry_benchmarks(const std::filesystem::path& folder);
}  // namespace idmint::bench

int main(int argc, char** argv) {
  const auto folder = std::filesystem::temp_directory_path() / "idmint-bench-registry";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  idmint::bench::register_registry_benchmarks(folder);
  idmint::bench::ratio_reporter reporter;
  // A read costs a few openings of the file whatever the store holds: no
  // pass over every page and no copy of a value whose size alone is asked.
  reporter.add_goal("read_", "sqlite_select", 4.0);
  reporter.add_goal("size_", "sqlite_length", 4.0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
