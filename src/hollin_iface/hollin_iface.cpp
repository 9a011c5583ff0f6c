#include "hollin_iface/hollin_iface.h"

#include <cstring>

namespace {

class static_unknown final : public idmint_IUnknown {
 public:
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE QueryInterface(idmint_REFIID riid,
                                                         void** object) override {
    if (object == nullptr) return IDMINT_E_POINTER;
    if (std::memcmp(&riid, &idmint_IID_IUnknown, sizeof(idmint_IID)) != 0) {
      *object = nullptr;
      return IDMINT_E_NOINTERFACE;
    }
    *object = this;
    return IDMINT_S_OK;
  }
  idmint_ULONG IDMINT_STDMETHODCALLTYPE AddRef() override { return 2; }
  idmint_ULONG IDMINT_STDMETHODCALLTYPE Release() override { return 1; }
};

static_unknown g_object;

}  // namespace

extern "C" idmint_IUnknown* hollin_iface_object() {
  return &g_object;
}
