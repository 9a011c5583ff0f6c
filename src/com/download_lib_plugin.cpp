#include "com/download_lib_plugin.h"

#include "com/interface_ptr.h"
#include "host/setting.h"
#include "host/stat_data.h"
#include "identity/mutex.h"
#include "runtime/com_boundary.h"

#include <atomic>
#include <cstring>
#include <new>

namespace idmint {
namespace {

// A copy on the stack: no allocation and no system call on the cached path,
// and the receiver gets text that nothing here can change under it.
std::size_t copy_peer_id(const char* peer_id, std::size_t size, char (&copy)[peer_id_length + 1]) {
  const std::size_t length = size < peer_id_length ? size : peer_id_length;
  std::memcpy(copy, peer_id, length);
  copy[length] = '\0';
  return length;
}

}  // namespace

CDownloadLibPlugin::~CDownloadLibPlugin() {
  // Neither unregisters nor touches the process-wide objects.
  if (m_pHost != nullptr) m_pHost->Release();
}

IUnknown* CDownloadLibPlugin::find_interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDownloadLibPlugin)) {
    return static_cast<IDownloadLibPlugin*>(this);
  }
  if (IsEqualIID(iid, IID_IDownloadLibPeerId)) return static_cast<IDownloadLibPeerId*>(this);
  return nullptr;
}

HRESULT CDownloadLibPlugin::Configure(ULONG) {
  return S_OK;
}

HRESULT CDownloadLibPlugin::QueryStatus() {
  return S_FALSE;
}

HRESULT CDownloadLibPlugin::Initialize(IDownloadLibHost* host) {
  if (host == nullptr) return E_POINTER;
  if (m_pHost != host) {
    // Stored before the old host is released, and the old one read after the
    // new one is counted: either call may attach this object again, and each
    // host must then still be given back exactly once.
    host->AddRef();
    IDownloadLibHost* const replaced = m_pHost;
    m_pHost = host;
    if (replaced != nullptr) replaced->Release();
  }
  return com_boundary([&] {
    // Held for the call: a callback may attach this object to another host,
    // which releases the stored one.
    const interface_ptr<IDownloadLibHost> attached(host);

    // The host's results are not looked at: a failed GetInterface leaves the
    // pointer null and the reader then answers its defaults.
    interface_ptr<IHostStatData> stat_data_host;
    attached->GetInterface(IID_IHostStatData, stat_data_host.put());
    reader_build filters;
    {
      lock_guard guard(g_peer_id_lock);
      filters = create_stat_data(stat_data_host.get());
    }

    interface_ptr<IHostSetting> setting_host;
    attached->GetInterface(IID_IHostSetting, setting_host.put());
    reader_build settings;
    {
      lock_guard guard(g_peer_id_lock);
      settings = create_setting(setting_host.get());
    }

    // A generator made without a reader would cache an identifier that
    // ignores the host's settings for as long as it lives, so attach no
    // further; the next Initialize builds the missing reader. A reader that
    // exists, is still being built by an outer call, or went with a detach
    // from a callback is no reason to fail.
    if (filters == reader_build::no_memory || settings == reader_build::no_memory) {
      return E_OUTOFMEMORY;
    }

    // The readers exist now, so a generator created here caches an identifier
    // with the host's release number and address filters. None is made while
    // an outer call builds a shared object (the outer attach makes it), nor
    // without storage; GetPeerId tries again.
    try {
      m_generator = acquire_peer_id_generator();
    } catch (const std::bad_alloc&) {
      m_generator.reset();
    }

    // Through the object's own QueryInterface: the outer object's when
    // aggregated, so the host holds the identity of the whole object.
    interface_ptr<IUnknown> service;
    static_cast<IDownloadLibPlugin*>(this)->QueryInterface(IID_IDownloadLibPeerId, service.put());
    attached->RegisterInterface(IID_IDownloadLibPeerId, service.get());
    return S_OK;
  });
}

HRESULT CDownloadLibPlugin::Uninitialize() {
  // Before any Initialize there is no host to tell; the process-wide objects
  // go all the same.
  if (m_pHost != nullptr) {
    const interface_ptr<IDownloadLibHost> attached(m_pHost);
    attached->UnregisterInterface(IID_IDownloadLibPeerId);
  }
  // Only the process-wide uses go: a composition that still reads through
  // them, on another thread or in the host call this detach came from, keeps
  // its own until it ends.
  release_peer_id_generator();
  m_generator.reset();
  release_host_readers();
  return S_OK;
}

HRESULT CDownloadLibPlugin::GetPeerId(IStringSetter* receiver) {
  if (receiver == nullptr) return E_POINTER;
  char copy[peer_id_length + 1];
  std::size_t length = 0;
  const HRESULT found = com_boundary([&] {
    // The pinned generator serves as long as it is still the process-wide
    // one; otherwise (none yet, or released and perhaps created anew) take
    // the current one, creating it without host readers if there is none.
    if (!m_generator || m_generator.get() != g_peer_id_generator.load(std::memory_order_acquire)) {
      m_generator.reset();
      bool under_way = false;
      m_generator = acquire_peer_id_generator(&under_way);
      if (!m_generator) {
        if (!under_way) return E_OUTOFMEMORY;
        // Called from the host while this thread builds the generator or a
        // reader: there is nothing cached yet, so this one call gets an
        // identifier made without the host.
        peer_id_text peer_id;
        compose_peer_id_without_host(0, peer_id);
        length = copy_peer_id(peer_id.data(), peer_id.size(), copy);
        return S_OK;
      }
    }
    const narrow_string& cached = m_generator->cached_peer_id_text();
    length = copy_peer_id(cached.data(), cached.size(), copy);
    return S_OK;
  });
  if (FAILED(found)) return found;
  receiver->SetString(static_cast<ULONG>(length), copy);
  return S_OK;
}

HRESULT create_download_lib_plugin(IUnknown* outer, REFIID iid, void** out) {
  return create_com_object<CDownloadLibPlugin>(outer, iid, out);
}

}  // namespace idmint
