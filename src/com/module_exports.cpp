#include "com/module_exports.h"

#include "com/class_table.h"
#include "com/registration.h"
#include "runtime/module_lock.h"

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return idmint::module_lock_count() == 0 ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (out == nullptr) return E_POINTER;
  return idmint::get_class_object(clsid, iid, out);
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
  return idmint::register_classes();
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return idmint::unregister_classes();
}
