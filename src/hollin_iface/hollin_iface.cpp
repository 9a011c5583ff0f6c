#include "hollin_iface/hollin_iface.h"

#include <cstring>

namespace {

class static_unknown final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (std::memcmp(&riid, &IID_IUnknown, sizeof(IID)) != 0) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

static_unknown g_object;

}  // namespace

extern "C" IUnknown* hollin_iface_object() {
  return &g_object;
}
