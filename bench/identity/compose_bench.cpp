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

// Blocks taken from the module's allocator per iteration. On POSIX the
// platform calls are the module's own emulation and take some; the
// composer's own are the difference between the two benchmarks.
class block_count {
 public:
  block_count() { oom_chunk_get_stats(&before_); }
  void report(benchmark::State& state) const {
    oom_chunk_stats after{};
    oom_chunk_get_stats(&after);
    state.counters["blocks/op"] = benchmark::Counter(
        static_cast<double>(after.allocations - before_.allocations) / state.iterations());
  }

 private:
  oom_chunk_stats before_{};
};

// As the query object's GetPeerId composes: the release number and the
// composition as one step under the lock, into the caller's buffer.
void BM_compose(benchmark::State& state) {
  peer_id_generator_ref generator = acquire_peer_id_generator();
  peer_id_text peer_id;
  const block_count blocks;
  for (auto _ : state) {
    compose_peer_id_with_release(0, peer_id);
    benchmark::DoNotOptimize(peer_id);
  }
  blocks.report(state);
  generator.reset();
  release_peer_id_generator();
}

void BM_platform_calls(benchmark::State& state) {
  const machine_paths paths = find_paths();
  const block_count blocks;
  for (auto _ : state) {
    platform_calls(paths);
  }
  blocks.report(state);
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
