#include "com/class_table.h"

#include "com/ct_peer_id.h"
#include "com/download_lib_plugin.h"
#include "identity/peer_id_generator.h"
#include "platform/syscalls.h"

#include <iterator>
#include <new>

namespace idmint {
namespace {

class_entry g_class_table[] = {
    {&CLSID_CtPeerId, create_ct_peer_id, 101, {nullptr}},
    {&CLSID_DownloadLibPlugin, create_download_lib_plugin, 102, {nullptr}},
};

// Serialises the first creation of each class object.
CRITICAL_SECTION g_module_section;
HMODULE g_module = nullptr;

class section_guard {
 public:
  section_guard() { platform::syscalls().EnterCriticalSection(&g_module_section); }
  ~section_guard() { platform::syscalls().LeaveCriticalSection(&g_module_section); }
  section_guard(const section_guard&) = delete;
  section_guard& operator=(const section_guard&) = delete;
};

// The cached class object, created on first use; null without storage.
IUnknown* cached_class_object(class_entry& entry) {
  IUnknown* cached = entry.class_object.load(std::memory_order_acquire);
  if (cached != nullptr) return cached;
  section_guard guard;
  cached = entry.class_object.load(std::memory_order_acquire);
  if (cached == nullptr) {
    auto* created = new (std::nothrow) class_factory(entry.create);
    if (created == nullptr) return nullptr;
    void* unknown = nullptr;
    created->QueryInterface(IID_IUnknown, &unknown);
    cached = static_cast<IUnknown*>(unknown);
    entry.class_object.store(cached, std::memory_order_release);
  }
  return cached;
}

}  // namespace

class_entry* class_table_begin() {
  return std::begin(g_class_table);
}
class_entry* class_table_end() {
  return std::end(g_class_table);
}

HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  for (class_entry& entry : g_class_table) {
    if (!IsEqualCLSID(clsid, *entry.clsid)) continue;
    IUnknown* cached = cached_class_object(entry);
    if (cached == nullptr) return E_OUTOFMEMORY;
    return cached->QueryInterface(iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

void module_attach(HMODULE module) {
  g_module = module;
  platform::syscalls().InitializeCriticalSection(&g_module_section);
}

void module_detach(bool unloading) {
  for (class_entry& entry : g_class_table) {
    IUnknown* cached = entry.class_object.exchange(nullptr, std::memory_order_acq_rel);
    if (cached != nullptr) cached->Release();
  }
  // A generator or readers that no plug-in released would outlive the
  // module's code and data, the readers with the host's references. When the
  // process ends, a thread that was stopped inside the generator's lock keeps
  // it, and the host's objects may be gone: all is left to the system then.
  if (unloading) {
    release_peer_id_generator();
    release_host_readers();
  }
  platform::syscalls().DeleteCriticalSection(&g_module_section);
}

HMODULE module_handle() {
  return g_module;
}

}  // namespace idmint
