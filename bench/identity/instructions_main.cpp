// identity_instructions: the composer's own work by instruction count, which
// does not vary from run to run the way the time of its system calls does.
// Run under callgrind with collection off at start (tools/count-instructions.sh):
// it dumps one profile of `compositions` compositions and one of the same
// number of bare platform call sequences; the difference is the composer's own
// user-space work.
#include "composition_calls.h"

#include "identity/peer_id_generator.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main() {
  const auto data = std::filesystem::temp_directory_path() / "idmint-bench-data";
  std::filesystem::create_directories(data);
  setenv("IDMINT_DATA_DIR", data.c_str(), 1);
  if (!RUNNING_ON_VALGRIND) {
    std::fprintf(stderr, "identity_instructions: run it under valgrind --tool=callgrind\n");
    return 2;
  }
  constexpr int compositions = 200;
  using namespace idmint;
  // The first composition creates the folders and stores the code: not part
  // of the steady state either side measures.
  peer_id_generator_ref generator = acquire_peer_id_generator();
  const bench::machine_paths paths = bench::find_paths();
  bench::platform_calls(paths);
  peer_id_text peer_id;

  // As the query object's GetPeerId composes.
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  // Each identifier is kept: optimised across files, a result nobody reads
  // would not be composed at all.
  for (int i = 0; i < compositions; ++i) {
    compose_peer_id_with_release(0, peer_id);
    benchmark::DoNotOptimize(peer_id);
  }
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT("compose_peer_id");

  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < compositions; ++i) bench::platform_calls(paths);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT("platform_calls");

  generator.reset();
  release_peer_id_generator();
  std::printf("compositions: %d\n", compositions);
  return 0;
}
