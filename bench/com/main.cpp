// com_bench: the plug-in's GetPeerId on the cached identifier, called through
// the built module file as a host calls it, beside a bare virtual call that
// hands 16 bytes to the same receiver. Prints the ratio (goal: at most 2)
// and the allocator library's allocations during the plug-in's loop (goal: 0).
#include "bench_objects.h"
#include "com/module_file.h"
#include "hollin_ui/oom_chunk.h"

#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace idmint::bench {
namespace {

using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

std::string module_beside_program() {
  return test::file_beside_program(IDMINT_MODULE_FILE_NAME);
}

// The attached plug-in's service, for the life of the program run.
struct attached_plugin {
  void* module = nullptr;
  quiet_host host;
  IDownloadLibPlugin* plugin = nullptr;
  IDownloadLibPeerId* service = nullptr;

  bool attach() {
    test::use_private_data_folder();
    module = test::load_module_file(module_beside_program());
    if (module == nullptr) return false;
    auto get_class_object = reinterpret_cast<get_class_object_fn>(
        test::find_module_export(module, "DllGetClassObject"));
    if (get_class_object == nullptr) return false;
    void* factory = nullptr;
    if (get_class_object(CLSID_DownloadLibPlugin, IID_IClassFactory, &factory) != S_OK)
      return false;
    void* created = nullptr;
    static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IDownloadLibPlugin, &created);
    static_cast<IClassFactory*>(factory)->Release();
    plugin = static_cast<IDownloadLibPlugin*>(created);
    if (plugin == nullptr || plugin->Initialize(&host) != S_OK) return false;
    void* found = nullptr;
    plugin->QueryInterface(IID_IDownloadLibPeerId, &found);
    service = static_cast<IDownloadLibPeerId*>(found);
    return service != nullptr;
  }

  ~attached_plugin() {
    if (service != nullptr) service->Release();
    if (plugin != nullptr) {
      plugin->Uninitialize();
      plugin->Release();
    }
    if (module != nullptr) test::free_module_file(module);
  }
};

attached_plugin* g_attached = nullptr;
std::int64_t g_loop_allocations = -1;

void plugin_get_peer_id(benchmark::State& state) {
  copying_receiver receiver;
  IDownloadLibPeerId* service = g_attached->service;
  service->GetPeerId(&receiver);  // the generator is pinned before measuring
  oom_chunk_stats before{};
  oom_chunk_get_stats(&before);
  for (auto _ : state) {
    service->GetPeerId(&receiver);
    benchmark::DoNotOptimize(receiver.buffer);
  }
  oom_chunk_stats after{};
  oom_chunk_get_stats(&after);
  g_loop_allocations = static_cast<std::int64_t>(after.allocations - before.allocations);
  state.counters["allocations"] = static_cast<double>(g_loop_allocations);
  if (receiver.length != 16) state.SkipWithError("the plug-in handed out no 16-byte identifier");
}

void bare_virtual_call(benchmark::State& state) {
  copying_receiver receiver;
  fixed_text_source* source = &baseline_source();
  benchmark::DoNotOptimize(source);
  for (auto _ : state) {
    source->hand_out(&receiver);
    benchmark::DoNotOptimize(receiver.buffer);
  }
}

}  // namespace
}  // namespace idmint::bench

int main(int argc, char** argv) {
  using namespace idmint::bench;
  benchmark::Initialize(&argc, argv);
  attached_plugin attached;
  if (!attached.attach()) {
    std::fprintf(stderr, "com_bench: cannot attach the plug-in from %s\n",
                 module_beside_program().c_str());
    return 1;
  }
  g_attached = &attached;
  benchmark::RegisterBenchmark("GetPeerId/idmint", plugin_get_peer_id);
  benchmark::RegisterBenchmark("GetPeerId/bare_virtual_call", bare_virtual_call);
  ratio_reporter reporter;
  reporter.add_goal("GetPeerId", "bare_virtual_call", 2.0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  int result = 0;
  std::printf("allocations in the plug-in's loop: %lld (goal 0) %s\n",
              static_cast<long long>(g_loop_allocations), g_loop_allocations == 0 ? "ok" : "OVER");
  if (g_loop_allocations != 0) result = 1;
  benchmark::Shutdown();
  return result;
}
