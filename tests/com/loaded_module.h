// The idmint module file loaded for one test: its four exports as typed calls,
// and unloading that checks the file really left the process.
#pragma once

#include "com/module_file.h"
#include "idmint/idmint.h"
#include "platform/system_types.h"

#include <gtest/gtest.h>

#include <string>

namespace idmint::test {

inline std::string idmint_module_path() {
  return file_beside_program(IDMINT_MODULE_FILE_NAME);
}

class loaded_module {
 public:
  loaded_module() : path_(idmint_module_path()) {
    use_private_data_folder();
    module_ = load_module_file(path_);
    if (module_ == nullptr) return;
    can_unload_now_ = entry<can_unload_now_fn>("DllCanUnloadNow");
    get_class_object_ = entry<get_class_object_fn>("DllGetClassObject");
    register_server_ = entry<can_unload_now_fn>("DllRegisterServer");
    unregister_server_ = entry<can_unload_now_fn>("DllUnregisterServer");
  }
  ~loaded_module() { unload(); }
  loaded_module(const loaded_module&) = delete;
  loaded_module& operator=(const loaded_module&) = delete;

  bool ready() const {
    return module_ != nullptr && can_unload_now_ != nullptr && get_class_object_ != nullptr &&
           register_server_ != nullptr && unregister_server_ != nullptr;
  }
  const std::string& path() const { return path_; }

  HRESULT DllCanUnloadNow() const { return can_unload_now_(); }
  HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) const {
    return get_class_object_(clsid, iid, out);
  }
  HRESULT DllRegisterServer() const { return register_server_(); }
  HRESULT DllUnregisterServer() const { return unregister_server_(); }

  // The class object of clsid as IClassFactory, or null.
  IClassFactory* factory(REFCLSID clsid) const {
    void* out = nullptr;
    get_class_object_(clsid, IID_IClassFactory, &out);
    return static_cast<IClassFactory*>(out);
  }

  // A new stand-alone instance asked for iid, or null.
  template <typename T>
  T* create(REFCLSID clsid, REFIID iid) const {
    IClassFactory* f = factory(clsid);
    if (f == nullptr) return nullptr;
    void* out = nullptr;
    f->CreateInstance(nullptr, iid, &out);
    f->Release();
    return static_cast<T*>(out);
  }

  void unload() {
    if (module_ == nullptr) return;
    free_module_file(module_);
    module_ = nullptr;
    EXPECT_FALSE(module_file_loaded(path_)) << "the module stayed loaded";
  }

 private:
  using can_unload_now_fn = HRESULT(STDAPICALLTYPE*)();
  using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

  template <typename Fn>
  Fn entry(const char* name) const {
    return reinterpret_cast<Fn>(find_module_export(module_, name));
  }

  std::string path_;
  void* module_ = nullptr;
  can_unload_now_fn can_unload_now_ = nullptr;
  get_class_object_fn get_class_object_ = nullptr;
  can_unload_now_fn register_server_ = nullptr;
  can_unload_now_fn unregister_server_ = nullptr;
};

}  // namespace idmint::test
