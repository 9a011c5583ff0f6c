// A minimal host of the idmint plug-in: loads the module by path, creates
// CDownloadLibPlugin, attaches it to a host object that serves two settings,
// asks the service the plug-in registered for the peer identifier, detaches,
// and unloads the module once it allows it.
//
//   minimal_host <module file> [release number]
#include "idmint/idmint.h"
#include "module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// References are compared by content: both GUIDs are read as raw bytes, so two separate copies of
// one identifier count as equal.
bool same_iid(idmint_REFIID a, idmint_REFIID b) {
  return std::memcmp(&a, &b, sizeof(idmint_GUID)) == 0;
}

// The length alone sets the end of the text, with no terminator looked for, and an empty item's
// pointer is not read at all.
std::string text_of(const tagSTRING_ITEM& item) {
  return item.length == 0 ? std::string() : std::string(item.text, item.length);
}

// The objects live on main's stack, so their counts only check the rules:
// whatever the module adds it gives back.
template <typename I>
class stack_object : public I {
 public:
  // Besides IUnknown, iid is the one identifier that QueryInterface will answer to.
  explicit stack_object(idmint_REFIID iid) : iid_(iid) {}
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE QueryInterface(idmint_REFIID iid, void** out) override {
    if (out == nullptr) return IDMINT_E_POINTER;
    if (!same_iid(iid, idmint_IID_IUnknown) && !same_iid(iid, iid_)) {
      *out = nullptr;
      return IDMINT_E_NOINTERFACE;
    }
    *out = static_cast<I*>(this);
    // A successful query hands the caller a reference of its own, to be given back with Release; a
    // refused one leaves the count as it was.
    AddRef();
    return IDMINT_S_OK;
  }
  idmint_ULONG IDMINT_STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // Reaching zero destroys nothing, since the object's storage belongs to the scope or object that
  // holds it. The count is a plain integer, so calls must not overlap between threads.
  idmint_ULONG IDMINT_STDMETHODCALLTYPE Release() override { return --refs_; }
  idmint_ULONG refs() const { return refs_; }

 private:
  idmint_IID iid_;
  // The initial 1 stands for the owner itself, so a count back at 1 means that every reference
  // added from outside was returned.
  idmint_ULONG refs_ = 1;
};

// [env] product_release_id is the one setting this host has; every other
// read fails, and the plug-in then uses its defaults.
class settings final : public stack_object<IHostSetting> {
 public:
  explicit settings(idmint_LONG release) : stack_object(IID_IHostSetting), release_(release) {}
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved3() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                                 idmint_LONG* value) override {
    // Section and key must both match exactly; on failure *value is left unwritten.
    if (text_of(section) != "env" || text_of(key) != "product_release_id") return IDMINT_E_FAIL;
    *value = release_;
    return IDMINT_S_OK;
  }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved5() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE GetBool(tagSTRING_ITEM, tagSTRING_ITEM,
                                                  idmint_LONG*) override {
    return IDMINT_E_FAIL;
  }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved7() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE GetString(tagSTRING_ITEM, tagSTRING_ITEM,
                                                    IStringSetter*) override {
    return IDMINT_E_FAIL;
  }

 private:
  idmint_LONG release_;
};

// No address filters: [filter_peerid] filter_size reads as 0.
class stat_data final : public stack_object<IHostStatData> {
 public:
  stat_data() : stack_object(IID_IHostStatData) {}
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved3() override { return IDMINT_E_NOTIMPL; }
  // Neither name is looked at: any section and key reads as 0 with success, filter_size among
  // them.
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE GetInt(tagSTRING_ITEM, tagSTRING_ITEM,
                                                 idmint_LONG* value) override {
    *value = 0;
    return IDMINT_S_OK;
  }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved5() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved6() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved7() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE GetString(tagSTRING_ITEM, tagSTRING_ITEM,
                                                    IStringSetter*) override {
    return IDMINT_E_FAIL;
  }
};

// Hands out the two stores and keeps the one service the plug-in registers.
class host final : public stack_object<IDownloadLibHost> {
 public:
  // With IUnknown as its own identifier, the host's QueryInterface answers to nothing else; the
  // two stores are reached through GetInterface.
  explicit host(idmint_LONG release) : stack_object(idmint_IID_IUnknown), settings_(release) {}
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved3() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved4() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved5() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved6() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE Reserved7() override { return IDMINT_E_NOTIMPL; }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE RegisterInterface(idmint_REFIID iid,
                                                            idmint_IUnknown* object) override {
    if (!same_iid(iid, IID_IDownloadLibPeerId) || object == nullptr) return IDMINT_E_INVALIDARG;
    // The plug-in releases its own reference after the call: keep one.
    object->AddRef();
    // The old service is released only after the new one has gained its reference, so registering
    // the same object twice cannot drop its count to zero in between.
    if (service_ != nullptr) service_->Release();
    service_ = object;
    return IDMINT_S_OK;
  }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE UnregisterInterface(idmint_REFIID iid) override {
    // S_FALSE is a success code: having nothing to remove is not reported as a failure.
    if (!same_iid(iid, IID_IDownloadLibPeerId) || service_ == nullptr) return IDMINT_S_FALSE;
    service_->Release();
    service_ = nullptr;
    return IDMINT_S_OK;
  }
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE GetInterface(idmint_REFIID iid, void** object) override {
    // The store's own QueryInterface adds the reference, so the caller owes a Release, and
    // balanced() shows whether it came.
    if (same_iid(iid, IID_IHostSetting)) return settings_.QueryInterface(iid, object);
    if (same_iid(iid, IID_IHostStatData)) return stat_data_.QueryInterface(iid, object);
    return IDMINT_E_NOINTERFACE;
  }

  // The pointer is borrowed: no reference is added, and it is good only while the service stays
  // registered.
  idmint_IUnknown* service() const { return service_; }
  bool balanced() const { return refs() == 1 && settings_.refs() == 1 && stat_data_.refs() == 1; }

 private:
  settings settings_;
  stat_data stat_data_;
  idmint_IUnknown* service_ = nullptr;
};

// Keeps the last string it is given.
class receiver final : public stack_object<IStringSetter> {
 public:
  receiver() : stack_object(IID_IStringSetter) {}
  idmint_HRESULT IDMINT_STDMETHODCALLTYPE SetString(idmint_ULONG length,
                                                    const char* text) override {
    // The text is copied, so it need not outlive the call. For length 0 the pointer is replaced by
    // a literal, because assign needs a valid pointer even when it copies nothing.
    text_.assign(length == 0 ? "" : text, length);
    return IDMINT_S_OK;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Asks the service for its peer identifier interface and lets it write into a receiver on the
// stack. The result of GetPeerId is not examined: if no string arrives, the receiver's text stays
// empty and main's length test reports it.
std::string peer_id_of(idmint_IUnknown* service) {
  void* found = nullptr;
  if (service == nullptr || service->QueryInterface(IID_IDownloadLibPeerId, &found) < 0) return "";
  auto* peer_id = static_cast<IDownloadLibPeerId*>(found);
  receiver text;
  peer_id->GetPeerId(&text);
  peer_id->Release();
  return text.text();
}

}  // namespace

// Exits with 0 when the whole cycle succeeded, 1 when a step or a final check failed, and 2 for a
// missing argument.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: minimal_host MODULE [RELEASE]\n");
    return 2;
  }
  // Text that is not a number gives 0 from atol, the same as leaving the argument out.
  const idmint_LONG release = argc > 2 ? static_cast<idmint_LONG>(std::atol(argv[2])) : 0;
  std::string error;
  void* module = open_module(argv[1], error);
  if (module == nullptr) {
    std::fprintf(stderr, "minimal_host: %s\n", error.c_str());
    return 1;
  }
  auto get_class_object =
      reinterpret_cast<idmint_DllGetClassObject_fn>(module_entry(module, "DllGetClassObject"));
  auto can_unload_now =
      reinterpret_cast<idmint_DllCanUnloadNow_fn>(module_entry(module, "DllCanUnloadNow"));

  void* created = nullptr;
  if (get_class_object != nullptr &&
      get_class_object(CLSID_DownloadLibPlugin, idmint_IID_IClassFactory, &created) >= 0) {
    auto* factory = static_cast<idmint_IClassFactory*>(created);
    // The variable still holds the factory; clearing it lets the null test below tell whether
    // CreateInstance delivered an object.
    created = nullptr;
    factory->CreateInstance(nullptr, IID_IDownloadLibPlugin, &created);
    factory->Release();
  }
  if (created == nullptr) {
    std::fprintf(stderr, "minimal_host: %s gives no plug-in object\n", argv[1]);
    close_module(module);
    return 1;
  }
  auto* plugin = static_cast<IDownloadLibPlugin*>(created);

  std::string id;
  bool balanced;
  {
    // The inner scope ends the host's life before the module is closed, but only after the plug-in
    // has let go of it.
    host downloads(release);
    plugin->Initialize(&downloads);  // always S_OK
    // The service is there only between Initialize and Uninitialize. The identifier is copied into
    // a string of this program, so it can still be printed once the module is closed.
    id = peer_id_of(downloads.service());
    plugin->Uninitialize();  // unregisters the service, drops the settings readers
    plugin->Release();       // the plug-in's reference on the host goes with it
    // Read after the plug-in's last Release, when the three counts should be back at 1, and before
    // the host goes out of scope.
    balanced = downloads.balanced() && downloads.service() == nullptr;
  }
  // Asked once the plug-in is released, since a live object could hold the module, and before
  // close_module, since the function's code lies in the module. A missing entry point counts as a
  // refusal.
  const bool unloadable = can_unload_now != nullptr && can_unload_now() == IDMINT_S_OK;
  close_module(module);

  std::printf("peer id: %s\n", id.c_str());
  // Only the first failed check is named: an empty identifier hides an unbalanced count.
  if (id.size() != 16 || !balanced || !unloadable) {
    std::fprintf(stderr, "minimal_host: %s\n",
                 id.size() != 16 ? "no identifier"
                 : !balanced     ? "the module kept references on the host"
                                 : "the module does not allow unloading");
    return 1;
  }
  return 0;
}
