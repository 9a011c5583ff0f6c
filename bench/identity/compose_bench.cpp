// compose_peer_id beside the bare sequence of platform calls that one
// composition makes, on the real platform: the adapter enumeration (and the
// volume query when no adapter is accepted), the data folder query, the two
// folder tests of the Persist folder, and the profile read.
#include "hollin_ui/oom_chunk.h"
#include "identity/address_selection.h"
#include "identity/peer_id_generator.h"
#include "identity/shared_folders.h"
#include "platform/syscalls.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace idmint::bench {
namespace {

// The calls of one composition, with the arguments the composer passes.
void platform_calls(const char* base, const char* persist, const char* ini, bool volume_needed) {
  auto& sys = platform::syscalls();
  alignas(IP_ADAPTER_INFO) unsigned char adapters[adapter_buffer_size];
  ULONG size = adapter_buffer_size;
  benchmark::DoNotOptimize(
      sys.GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(adapters), &size));
  if (volume_needed) {
    char name[100];
    DWORD serial = 0;
    benchmark::DoNotOptimize(sys.GetVolumeInformationA("c:\\", name, sizeof(name), &serial, nullptr,
                                                       nullptr, nullptr, 0));
  }
  char path[MAX_PATH] = {};
  benchmark::DoNotOptimize(sys.SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_APPDATA, TRUE));
  benchmark::DoNotOptimize(sys.GetFileAttributesA(base));
  benchmark::DoNotOptimize(sys.GetFileAttributesA(persist));
  char value[2048] = {};
  benchmark::DoNotOptimize(
      sys.GetPrivateProfileStringA("setupparams", "productid", "KLM", value, sizeof(value), ini));
  benchmark::ClobberMemory();
}

struct machine_paths {
  std::string base, persist, ini;
  bool volume_needed = false;
};

machine_paths find_paths() {
  machine_paths paths;
  char base[MAX_PATH] = {};
  platform::syscalls().SHGetSpecialFolderPathA(nullptr, base, CSIDL_COMMON_APPDATA, TRUE);
  paths.base = base;
  const narrow_string persist = persist_folder(true);
  paths.persist.assign(persist.data(), persist.size() - 1);
  paths.ini = std::string(persist.c_str()) + platform::path_separator + "pidstore9.ini";
  narrow_string bytes;
  paths.volume_needed = !read_adapter_address(bytes);
  return paths;
}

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
    platform_calls(paths.base.c_str(), paths.persist.c_str(), paths.ini.c_str(),
                   paths.volume_needed);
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
