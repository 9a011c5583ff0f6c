// compose_peer_id beside the bare sequence of platform calls that one
// composition makes, on the real platform: the adapter enumeration (and the
// volume query when no adapter is accepted), the data folder query, the two
// folder tests of the Persist folder, and the profile read.
#include "composition_calls.h"

#include "hollin_ui/oom_chunk.h"
#include "identity/peer_id_generator.h"

#include <benchmark/benchmark.h>

namespace idmint::bench {
namespace {

void BM_compose(benchmark::State& state) {
  peer_id_generator* generator = get_peer_id_generator();
  oom_chunk_stats before{}, after{};
  oom_chunk_get_stats(&before);
  for (auto _ : state) benchmark::DoNotOptimize(generator->compose_peer_id());
  oom_chunk_get_stats(&after);
  state.counters["blocks/op"] = benchmark::Counter(
      static_cast<double>(after.allocations - before.allocations) / state.iterations());
  release_peer_id_generator();
}

void BM_platform_calls(benchmark::State& state) {
  const machine_paths paths = find_paths();
  for (auto _ : state) {
    platform_calls(paths);
  }
}

}  // namespace

void register_compose_benchmarks() {
  // File system calls vary from run to run by a few percent, more than the
  // 1% this measures: many long repetitions, judged by the fastest of each.
  benchmark::RegisterBenchmark("compose_peer_id/platform_calls", BM_platform_calls)
      ->MinTime(0.5)
      ->Repetitions(9);
  benchmark::RegisterBenchmark("compose_peer_id/idmint", BM_compose)->MinTime(0.5)->Repetitions(9);
}

}  // namespace idmint::bench
