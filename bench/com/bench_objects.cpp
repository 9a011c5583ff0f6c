#include "bench_objects.h"

#include <cstring>

namespace idmint::bench {

HRESULT copying_receiver::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IStringSetter)) {
    *out = this;
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT copying_receiver::SetString(ULONG size, const char* text) {
  length = size < sizeof buffer ? size : static_cast<ULONG>(sizeof buffer);
  std::memcpy(buffer, text, length);
  return S_OK;
}

quiet_host::~quiet_host() {
  if (registered_ != nullptr) registered_->Release();
}

HRESULT quiet_host::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IUnknown)) {
    *out = this;
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT quiet_host::RegisterInterface(REFIID, IUnknown* object) {
  if (object != nullptr) object->AddRef();
  if (registered_ != nullptr) registered_->Release();
  registered_ = object;
  return S_OK;
}

HRESULT quiet_host::UnregisterInterface(REFIID) {
  if (registered_ != nullptr) registered_->Release();
  registered_ = nullptr;
  return S_OK;
}

HRESULT quiet_host::GetInterface(REFIID, void** object) {
  *object = nullptr;
  return E_NOINTERFACE;
}

namespace {

class fixed_text final : public fixed_text_source {
 public:
  HRESULT STDMETHODCALLTYPE hand_out(IStringSetter* receiver) override {
    receiver->SetString(16, text_);
    return S_OK;
  }

 private:
  const char text_[17] = "0123456789ABK3XA";
};

fixed_text g_source;

}  // namespace

fixed_text_source& baseline_source() {
  return g_source;
}

}  // namespace idmint::bench
