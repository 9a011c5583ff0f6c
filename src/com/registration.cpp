#include "com/registration.h"

#include "com/class_table.h"
#include "platform/syscalls.h"
#include "system/error_result.h"

namespace idmint {
namespace {

// Runs the class's script in either mode. The module carries no registrar,
// so a script found in the module file is not run either.
HRESULT run_script(const class_entry& entry) {
  const auto id = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(entry.script_id));
  if (platform::syscalls().FindResourceA(module_handle(), id, "REGISTRY") == nullptr) {
    return hresult_from_error_code(platform::syscalls().GetLastError());
  }
  return E_NOTIMPL;
}

// The classes have no component categories.
HRESULT remove_categories(const class_entry&) {
  return S_OK;
}

}  // namespace

// Stops at the first failure; the class categories and the type library
// would follow the scripts.
HRESULT register_classes() {
  for (const class_entry* entry = class_table_begin(); entry != class_table_end(); ++entry) {
    const HRESULT hr = run_script(*entry);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT unregister_classes() {
  for (const class_entry* entry = class_table_begin(); entry != class_table_end(); ++entry) {
    HRESULT hr = remove_categories(*entry);
    if (SUCCEEDED(hr)) hr = run_script(*entry);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace idmint
