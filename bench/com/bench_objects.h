// The parties of the benchmark: a receiver that copies what it is given into
// a fixed buffer, a host that hands out no stores, and the baseline: one bare
// virtual call that hands 16 bytes to the same receiver.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"

namespace idmint::bench {

class copying_receiver final : public IStringSetter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE SetString(ULONG length, const char* text) override;

  char buffer[16] = {};
  ULONG length = 0;

 private:
  ULONG refs_ = 1;
};

// Serves nothing: the plug-in's readers answer their defaults.
class quiet_host final : public IDownloadLibHost {
 public:
  ~quiet_host();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterInterface(REFIID iid, IUnknown* object) override;
  HRESULT STDMETHODCALLTYPE UnregisterInterface(REFIID iid) override;
  HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** object) override;

 private:
  ULONG refs_ = 1;
  IUnknown* registered_ = nullptr;
};

// The baseline's interface: the same shape as IDownloadLibPeerId::GetPeerId.
struct fixed_text_source {
  virtual HRESULT STDMETHODCALLTYPE hand_out(IStringSetter* receiver) = 0;

 protected:
  ~fixed_text_source() = default;
};

// Defined in its own file so that the call stays a virtual call.
fixed_text_source& baseline_source();

}  // namespace idmint::bench
