// profile_bench: the product code read through the profile functions beside
// the least any reader of the same file must do.
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

namespace idmint::bench {
void register_profile_benchmarks(const std::filesystem::path& folder);
}  // namespace idmint::bench

int main(int argc, char** argv) {
  const auto folder = std::filesystem::temp_directory_path() / "idmint-bench-profile";
  std::filesystem::create_directories(folder);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  idmint::bench::register_profile_benchmarks(folder);
  idmint::bench::ratio_reporter reporter;
  reporter.add_goal("ini_", "read_memmem", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
