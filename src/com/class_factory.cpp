#include "com/class_factory.h"

#include "runtime/com_boundary.h"
#include "runtime/module_lock.h"

namespace idmint {

HRESULT class_factory::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG class_factory::AddRef() {
  const LONG count = atomic_increment_count(&m_dwRef);
  if (count == 2) lock_module();
  return static_cast<ULONG>(count);
}

ULONG class_factory::Release() {
  const LONG count = atomic_decrement_count(&m_dwRef);
  if (count == 1) {
    unlock_module();
  } else if (count == 0) {
    delete this;
  }
  return static_cast<ULONG>(count);
}

HRESULT class_factory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // An aggregating caller must ask for the inner object's own IUnknown.
  if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return com_boundary([&] { return m_create(outer, iid, out); });
}

HRESULT class_factory::LockServer(BOOL lock) {
  if (lock) {
    lock_module();
  } else {
    unlock_module();
  }
  return S_OK;
}

}  // namespace idmint
