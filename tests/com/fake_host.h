// Counting fakes of the host download library's side: the host object, its
// settings and statistics stores, a string receiver and an outer unknown.
//
// Each lives on the test's stack with a count of 1 that belongs to the test:
// whatever the module adds it must give back, so refs() == 1 at the end.
//
// Every method first calls on_call, when set, with its name (and the key it
// reads), so that a test can make the host call back into the module there.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace idmint::test {

// IUnknown counting for a fake with one interface I.
template <typename I>
class counted : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own_iid_)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    called("AddRef");
    ++add_refs;
    return static_cast<ULONG>(++refs_);
  }
  ULONG STDMETHODCALLTYPE Release() override {
    called("Release");
    ++releases;
    return static_cast<ULONG>(--refs_);
  }
  long refs() const { return refs_; }

  int add_refs = 0;
  int releases = 0;
  std::function<void(const std::string& call)> on_call;

 protected:
  explicit counted(const IID& own_iid) : own_iid_(own_iid) {}
  void called(const std::string& call) {
    if (on_call) on_call(call);
  }
  static std::string text_of(const tagSTRING_ITEM& item) {
    return item.text == nullptr ? std::string() : std::string(item.text, item.length);
  }

 private:
  IID own_iid_;
  long refs_ = 1;
};

// Values by "section/key"; a missing key fails, as a host does.
class fake_values {
 public:
  void set(const std::string& section, const std::string& key, const std::string& value) {
    values_[section + "/" + key] = value;
  }
  void clear() { values_.clear(); }

  HRESULT get_int(const tagSTRING_ITEM& section, const tagSTRING_ITEM& key, LONG* value) {
    const std::string* found = find(section, key);
    if (found == nullptr || value == nullptr) return E_FAIL;
    *value = static_cast<LONG>(std::strtol(found->c_str(), nullptr, 10));
    return S_OK;
  }
  HRESULT get_string(const tagSTRING_ITEM& section, const tagSTRING_ITEM& key,
                     IStringSetter* receiver) {
    const std::string* found = find(section, key);
    if (found == nullptr || receiver == nullptr) return E_FAIL;
    receiver->AddRef();
    receiver->SetString(static_cast<ULONG>(found->size()), found->c_str());
    receiver->Release();
    return S_OK;
  }

  int reads = 0;

 private:
  const std::string* find(const tagSTRING_ITEM& section, const tagSTRING_ITEM& key) {
    ++reads;
    const std::string name =
        std::string(section.text, section.length) + "/" + std::string(key.text, key.length);
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
  }
  std::map<std::string, std::string> values_;
};

class fake_setting : public counted<IHostSetting> {
 public:
  fake_setting() : counted(IID_IHostSetting) {}
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                   LONG* value) override {
    called("GetInt " + text_of(key));
    return values.get_int(section, key, value);
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBool(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                    LONG* value) override {
    called("GetBool " + text_of(key));
    return values.get_int(section, key, value);
  }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                      IStringSetter* receiver) override {
    called("GetString " + text_of(key));
    return values.get_string(section, key, receiver);
  }
  fake_values values;
};

class fake_stat_data : public counted<IHostStatData> {
 public:
  fake_stat_data() : counted(IID_IHostStatData) {}
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                   LONG* value) override {
    called("GetInt " + text_of(key));
    return values.get_int(section, key, value);
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                      IStringSetter* receiver) override {
    called("GetString " + text_of(key));
    // A faulty host: it keeps a reference to a receiver that lives only for
    // the call.
    if (keep_receivers && receiver != nullptr) receiver->AddRef();
    return values.get_string(section, key, receiver);
  }
  fake_values values;
  bool keep_receivers = false;
};

// Hands out its two stores (unless told not to) and keeps one reference on
// the object registered last under each interface id.
class fake_host : public counted<IDownloadLibHost> {
 public:
  fake_host() : counted(IID_IUnknown) {}
  ~fake_host() {
    on_call = nullptr;
    const std::map<std::string, IUnknown*> held = std::move(registered_);
    registered_.clear();
    for (const auto& entry : held) entry.second->Release();
  }
  fake_host(const fake_host&) = delete;
  fake_host& operator=(const fake_host&) = delete;

  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE RegisterInterface(REFIID iid, IUnknown* object) override {
    called("RegisterInterface");
    ++register_calls;
    if (object == nullptr) return E_POINTER;
    object->AddRef();
    // Replaced before the old one is released: its Release may call back.
    IUnknown* const replaced = registered_[key(iid)];
    registered_[key(iid)] = object;
    if (replaced != nullptr) replaced->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterInterface(REFIID iid) override {
    called("UnregisterInterface");
    ++unregister_calls;
    auto it = registered_.find(key(iid));
    if (it == registered_.end()) return E_FAIL;
    IUnknown* const dropped = it->second;
    registered_.erase(it);
    dropped->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** object) override {
    called("GetInterface");
    ++get_interface_calls;
    if (object == nullptr) return E_POINTER;
    if (!hand_out_stores) return E_NOINTERFACE;
    if (IsEqualIID(iid, IID_IHostSetting)) return setting.QueryInterface(iid, object);
    if (IsEqualIID(iid, IID_IHostStatData)) return stat_data.QueryInterface(iid, object);
    return E_NOINTERFACE;
  }

  // The object registered under iid, not counted; null when none.
  IUnknown* registered(REFIID iid) const {
    auto it = registered_.find(key(iid));
    return it == registered_.end() ? nullptr : it->second;
  }

  fake_setting setting;
  fake_stat_data stat_data;
  bool hand_out_stores = true;
  int register_calls = 0;
  int unregister_calls = 0;
  int get_interface_calls = 0;

 private:
  static std::string key(REFIID iid) {
    return std::string(reinterpret_cast<const char*>(&iid), sizeof(IID));
  }
  std::map<std::string, IUnknown*> registered_;
};

// Keeps the last string it was given.
class fake_receiver : public counted<IStringSetter> {
 public:
  fake_receiver() : counted(IID_IStringSetter) {}
  HRESULT STDMETHODCALLTYPE SetString(ULONG length, const char* text) override {
    ++calls;
    last.assign(text, length);
    return result;
  }
  std::string last;
  int calls = 0;
  HRESULT result = S_OK;
};

// The module has given back every reference it took on the host's side and
// left no registration behind.
inline void expect_all_given_back(const fake_host& host, const fake_receiver& receiver) {
  EXPECT_EQ(host.refs(), 1) << "host";
  EXPECT_EQ(host.setting.refs(), 1) << "setting";
  EXPECT_EQ(host.stat_data.refs(), 1) << "stat data";
  EXPECT_EQ(receiver.refs(), 1) << "receiver";
  EXPECT_EQ(host.registered(IID_IDownloadLibPeerId), nullptr) << "still registered";
}

// An outer object for aggregation: records the queries forwarded to it.
class fake_outer : public counted<IUnknown> {
 public:
  fake_outer() : counted(IID_IUnknown) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    ++queries;
    return counted<IUnknown>::QueryInterface(iid, out);
  }
  int queries = 0;
};

}  // namespace idmint::test
