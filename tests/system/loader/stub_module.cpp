// Tiny in-process servers for the loader tests, one behaviour per build:
//   STUB_NO_ENTRY       exports neither DllGetClassObject nor DllCanUnloadNow
//   STUB_REFUSING       refuses every class; DllCanUnloadNow gives S_FALSE
//   STUB_FAILING_CREATE hands out a factory whose CreateInstance fails
//   STUB_WORKING        creates counted objects; DllCanUnloadNow follows them
//   STUB_FACTORY_WITH_ERROR hands out a working factory but reports failure
//
// Each serves one class, stub_class, hands out its factory only for
// IClassFactory, and creates objects only for stub_interface and without an
// outer object: a loader that passes on a wrong identifier, asks for the
// factory by another interface or passes an outer object gets nothing.
#include "platform/system_types.h"

namespace {

#if !defined(STUB_NO_ENTRY)
// {11223344-5566-7788-99AA-BBCCDDEEFF00}
constexpr CLSID stub_class = {
    0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}};
#endif
// {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}
constexpr IID stub_interface = {
    0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

LONG g_live = 0;  // factories and objects not yet released

// Reference counting shared by the stub's objects: each answers IUnknown and
// its own interface, and counts in g_live while it exists.
template <typename Interface>
class stub_counted : public Interface {
 public:
  explicit stub_counted(const IID& own) : own_(own) { ++g_live; }
  virtual ~stub_counted() { --g_live; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own_)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = this;
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = --refs_;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

 private:
  IID own_;
  LONG refs_ = 1;
};

class stub_object final : public stub_counted<IUnknown> {
 public:
  stub_object() : stub_counted(stub_interface) {}
};

class stub_factory final : public stub_counted<IClassFactory> {
 public:
  explicit stub_factory(bool fail_create)
      : stub_counted(IID_IClassFactory), fail_create_(fail_create) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (fail_create_ || !IsEqualIID(iid, stub_interface)) return E_NOINTERFACE;
    auto* object = new stub_object();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  bool fail_create_;
};

}  // namespace

extern "C" {

// Lets a test see that everything the loader took was given back.
LONG STDAPICALLTYPE StubLiveObjects() {
  return g_live;
}

#if !defined(STUB_NO_ENTRY)
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, stub_class)) return CLASS_E_CLASSNOTAVAILABLE;
#if defined(STUB_REFUSING)
  (void)iid;
  return CLASS_E_CLASSNOTAVAILABLE;
#else
  if (!IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
  auto* factory = new stub_factory(
#if defined(STUB_FAILING_CREATE)
      true
#else
      false
#endif
  );
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
#if defined(STUB_FACTORY_WITH_ERROR)
  return hr == S_OK ? E_FAIL : hr;
#else
  return hr;
#endif
#endif
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
#if defined(STUB_REFUSING)
  return S_FALSE;
#else
  return g_live == 0 ? S_OK : S_FALSE;
#endif
}
#endif
}
