#include "system/loader/com_loader.h"

#include "platform/syscalls.h"

namespace idmint {
namespace {

using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID clsid, REFIID iid, void** out);
using can_unload_now_fn = HRESULT(STDAPICALLTYPE*)();

// An export found by name, as the entry point's own type. The detour through
// a function type without arguments is the conversion that every platform
// allows between function pointer types.
template <typename Fn>
Fn find_export(HMODULE module, const char* name) {
  FARPROC found = platform::syscalls().GetProcAddress(module, name);
  if (found == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(found));
}

// The class object, or null. The entry point's result is not looked at: a
// class object handed out with a failing code is still used, and released.
IClassFactory* get_class_factory(get_class_object_fn get_class_object, REFCLSID clsid) {
  void* factory = nullptr;
  get_class_object(clsid, IID_IClassFactory, &factory);
  return static_cast<IClassFactory*>(factory);
}

// CreateInstance's result is not looked at either; only *out counts.
void create_and_release(IClassFactory* factory, REFIID iid, void** out) {
  factory->CreateInstance(nullptr, iid, out);
  factory->Release();
}

}  // namespace

HMODULE load_module_and_create_object(const char* path, REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  const platform::syscall_table& sys = platform::syscalls();
  HMODULE module = sys.LoadLibraryA(path);
  if (module == nullptr) return nullptr;
  auto get_class_object = find_export<get_class_object_fn>(module, "DllGetClassObject");
  IClassFactory* factory =
      get_class_object == nullptr ? nullptr : get_class_factory(get_class_object, clsid);
  if (factory != nullptr) create_and_release(factory, iid, out);
  if (*out != nullptr) return module;
  sys.FreeLibrary(module);
  return nullptr;
}

bool create_object_from_module(HMODULE module, REFCLSID clsid, REFIID iid, void** out) {
  auto get_class_object = find_export<get_class_object_fn>(module, "DllGetClassObject");
  if (get_class_object == nullptr) return false;
  IClassFactory* factory = get_class_factory(get_class_object, clsid);
  if (factory == nullptr) return false;
  create_and_release(factory, iid, out);
  return *out != nullptr;
}

bool module_can_unload(HMODULE module) {
  auto can_unload_now = find_export<can_unload_now_fn>(module, "DllCanUnloadNow");
  return can_unload_now != nullptr && can_unload_now() == S_OK;
}

}  // namespace idmint
