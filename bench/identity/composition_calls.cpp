#include "composition_calls.h"

#include "identity/address_selection.h"
#include "identity/product_code.h"
#include "identity/shared_folders.h"
#include "platform/syscalls.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace idmint::bench {

namespace {

// Stands for the generator's lock, which a composition enters and leaves once.
struct call_lock {
  call_lock() { platform::syscalls().InitializeCriticalSection(&section); }
  ~call_lock() { platform::syscalls().DeleteCriticalSection(&section); }
  CRITICAL_SECTION section;
};

CRITICAL_SECTION* composition_lock() {
  static call_lock lock;
  return &lock.section;
}

}  // namespace

void platform_calls(const machine_paths& paths) {
  const char* base = paths.base;
  const char* persist = paths.persist;
  const char* ini = paths.ini;
  const bool volume_needed = paths.volume_needed;
  auto& sys = platform::syscalls();
  sys.EnterCriticalSection(paths.lock);
  alignas(platform::call_buffer_alignment) unsigned char adapters[adapter_buffer_size];
  ULONG size = adapter_buffer_size;
  benchmark::DoNotOptimize(
      sys.GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(adapters), &size));
  if (volume_needed) {
    char name[100];
    DWORD serial = 0;
    benchmark::DoNotOptimize(sys.GetVolumeInformationA("c:\\", name, sizeof(name), &serial, nullptr,
                                                       nullptr, nullptr, 0));
  }
  // Output buffers, left as the composer leaves them: it clears neither.
  alignas(platform::call_buffer_alignment) char path[MAX_PATH];
  benchmark::DoNotOptimize(sys.SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_APPDATA, TRUE));
  benchmark::DoNotOptimize(sys.GetFileAttributesA(base));
  benchmark::DoNotOptimize(sys.GetFileAttributesA(persist));
  alignas(platform::call_buffer_alignment) char value[product_code_read_size];
  benchmark::DoNotOptimize(
      sys.GetPrivateProfileStringA("setupparams", "productid", "KLM", value, sizeof(value), ini));
  sys.LeaveCriticalSection(paths.lock);
  benchmark::ClobberMemory();
}

machine_paths find_paths() {
  machine_paths paths;
  paths.lock = composition_lock();
  platform::syscalls().SHGetSpecialFolderPathA(nullptr, paths.base, CSIDL_COMMON_APPDATA, TRUE);
  // The Persist folder without its final separator, as the composer tests it.
  const narrow_string persist = persist_folder(true);
  std::snprintf(paths.persist, sizeof paths.persist, "%.*s", static_cast<int>(persist.size() - 1),
                persist.c_str());
  std::snprintf(paths.ini, sizeof paths.ini, "%s%cpidstore9.ini", persist.c_str(),
                platform::path_separator);
  narrow_string bytes;
  paths.volume_needed = !read_adapter_address(bytes);
  return paths;
}

}  // namespace idmint::bench
