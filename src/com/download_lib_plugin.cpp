#include "com/download_lib_plugin.h"

#include "com/interface_ptr.h"
#include "host/setting.h"
#include "host/stat_data.h"
#include "runtime/com_boundary.h"

#include <atomic>
#include <cstring>
#include <new>

namespace idmint {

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
    host->AddRef();
    if (m_pHost != nullptr) m_pHost->Release();
    m_pHost = host;
  }
  return com_boundary([&] {
    // The host's results are not looked at: a failed GetInterface leaves the
    // pointer null and the reader then answers its defaults.
    interface_ptr<IHostStatData> stat_data_host;
    m_pHost->GetInterface(IID_IHostStatData, stat_data_host.put());
    create_stat_data(stat_data_host.get());

    interface_ptr<IHostSetting> setting_host;
    m_pHost->GetInterface(IID_IHostSetting, setting_host.put());
    create_setting(setting_host.get());

    // A reader is missing only for lack of storage. A generator made without
    // it would cache an identifier that ignores the host's settings for as
    // long as it lives, so attach no further; the next Initialize builds the
    // missing reader.
    if (g_stat_data == nullptr || g_setting == nullptr) return E_OUTOFMEMORY;

    // The readers exist now, so a generator created here caches an identifier
    // with the host's release number and address filters. Without storage for
    // it the plug-in goes on; GetPeerId tries again.
    try {
      m_generator = acquire_peer_id_generator();
    } catch (const std::bad_alloc&) {
      m_generator.reset();
    }

    // Through the object's own QueryInterface: the outer object's when
    // aggregated, so the host holds the identity of the whole object.
    interface_ptr<IUnknown> service;
    static_cast<IDownloadLibPlugin*>(this)->QueryInterface(IID_IDownloadLibPeerId, service.put());
    m_pHost->RegisterInterface(IID_IDownloadLibPeerId, service.get());
    return S_OK;
  });
}

HRESULT CDownloadLibPlugin::Uninitialize() {
  // Before any Initialize there is no host to tell; the process-wide objects
  // go all the same.
  if (m_pHost != nullptr) m_pHost->UnregisterInterface(IID_IDownloadLibPeerId);
  release_peer_id_generator();
  m_generator.reset();
  release_setting();
  release_stat_data();
  return S_OK;
}

HRESULT CDownloadLibPlugin::GetPeerId(IStringSetter* receiver) {
  if (receiver == nullptr) return E_POINTER;
  // The pinned generator serves as long as it is still the process-wide one;
  // otherwise (none yet, or released and perhaps created anew) take the
  // current one, creating it without host readers if there is none.
  if (!m_generator || m_generator.get() != g_peer_id_generator.load(std::memory_order_acquire)) {
    m_generator.reset();
    const HRESULT acquired = com_boundary([&] {
      m_generator = acquire_peer_id_generator();
      return m_generator ? S_OK : E_OUTOFMEMORY;
    });
    if (FAILED(acquired)) return acquired;
  }
  // A copy on the stack: no allocation and no system call on this path, and
  // the receiver gets text that nothing here can change under it.
  const narrow_string& cached = m_generator->cached_peer_id_text();
  char copy[peer_id_length + 1];
  const std::size_t length = cached.size() < peer_id_length ? cached.size() : peer_id_length;
  std::memcpy(copy, cached.data(), length);
  copy[length] = '\0';
  receiver->SetString(static_cast<ULONG>(length), copy);
  return S_OK;
}

HRESULT create_download_lib_plugin(IUnknown* outer, REFIID iid, void** out) {
  return create_com_object<CDownloadLibPlugin>(outer, iid, out);
}

}  // namespace idmint
