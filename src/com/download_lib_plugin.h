// The plug-in object through which the host download library uses the module.
//
// Initialize connects the host's configuration readers, creates the
// process-wide generator (whose identifier is cached from then on) and
// registers the IDownloadLibPeerId service with the host; Uninitialize undoes
// the registration and tears the process-wide objects down for every plug-in.
// The host reference stays until the object is destroyed. Without storage for
// a reader Initialize answers E_OUTOFMEMORY and goes no further (no generator,
// no registration); calling it again completes the attach.
#pragma once

#include "com/com_object.h"
#include "identity/peer_id_generator.h"
#include "idmint/idmint.h"
#include "platform/system_types.h"

namespace idmint {

class CDownloadLibPlugin : public IDownloadLibPlugin,
                           public IDownloadLibPeerId,
                           public com_object_root {
 public:
  static constexpr const CLSID& class_id = CLSID_DownloadLibPlugin;

  HRESULT STDMETHODCALLTYPE Configure(ULONG value) override;
  HRESULT STDMETHODCALLTYPE Initialize(IDownloadLibHost* host) override;
  HRESULT STDMETHODCALLTYPE Uninitialize() override;
  HRESULT STDMETHODCALLTYPE QueryStatus() override;

  HRESULT STDMETHODCALLTYPE GetPeerId(IStringSetter* receiver) override;

  IUnknown* find_interface(REFIID iid);

 protected:
  CDownloadLibPlugin() = default;
  virtual ~CDownloadLibPlugin();
  CDownloadLibPlugin(const CDownloadLibPlugin&) = delete;
  CDownloadLibPlugin& operator=(const CDownloadLibPlugin&) = delete;

 private:
  // Counted; null until Initialize.
  IDownloadLibHost* m_pHost = nullptr;
  // The generator whose cached identifier GetPeerId hands out, pinned so that
  // a release on another thread cannot free it under a call.
  peer_id_generator_ref m_generator;
};

HRESULT create_download_lib_plugin(IUnknown* outer, REFIID iid, void** out);

}  // namespace idmint
