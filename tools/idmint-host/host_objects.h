// The download library's side of the plug-in contract, played from a
// settings file: the host object with its registry of services, and the
// settings and statistics stores it hands out.
//
// The objects live on the simulator's stack; each starts with the one
// reference its owner holds and reports what is still held at the end.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "settings_file.h"

#include <map>
#include <string>

namespace idmint::host_sim {

// Plain IUnknown counting for an object with one interface I.
template <typename I>
class stack_object : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs_); }
  // References beyond the owner's.
  long extra_references() const { return refs_ - 1; }

 protected:
  explicit stack_object(const IID& iid) : iid_(iid) {}

 private:
  IID iid_;
  long refs_ = 1;
};

// Reads shared by both stores: a missing key fails with E_INVALIDARG.
class settings_reader {
 public:
  explicit settings_reader(const settings_file& file) : file_(file) {}
  HRESULT get_int(const tagSTRING_ITEM& section, const tagSTRING_ITEM& key, LONG* value) const;
  HRESULT get_string(const tagSTRING_ITEM& section, const tagSTRING_ITEM& key,
                     IStringSetter* receiver) const;

 private:
  const settings_file& file_;
};

class host_setting final : public stack_object<IHostSetting> {
 public:
  explicit host_setting(const settings_file& file)
      : stack_object(IID_IHostSetting), reader_(file) {}
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                   LONG* value) override;
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBool(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                    LONG* value) override;
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                      IStringSetter* receiver) override;

 private:
  settings_reader reader_;
};

class host_stat_data final : public stack_object<IHostStatData> {
 public:
  explicit host_stat_data(const settings_file& file)
      : stack_object(IID_IHostStatData), reader_(file) {}
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                   LONG* value) override;
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                      IStringSetter* receiver) override;

 private:
  settings_reader reader_;
};

class download_host final : public stack_object<IDownloadLibHost> {
 public:
  explicit download_host(const settings_file& file);
  ~download_host();
  download_host(const download_host&) = delete;
  download_host& operator=(const download_host&) = delete;

  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  // Keeps one reference on the object; a second registration replaces it.
  HRESULT STDMETHODCALLTYPE RegisterInterface(REFIID iid, IUnknown* object) override;
  HRESULT STDMETHODCALLTYPE UnregisterInterface(REFIID iid) override;
  HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** object) override;

  // A new reference on the service registered under iid, or null.
  IUnknown* registered(REFIID iid) const;

  host_setting setting;
  host_stat_data stat_data;

 private:
  std::map<std::string, IUnknown*> services_;
};

// Keeps the last string it was given.
class text_receiver final : public stack_object<IStringSetter> {
 public:
  text_receiver() : stack_object(IID_IStringSetter) {}
  HRESULT STDMETHODCALLTYPE SetString(ULONG length, const char* text) override {
    text_.assign(length == 0 ? "" : text, length);
    return S_OK;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace idmint::host_sim
