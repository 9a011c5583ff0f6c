// Counting fakes of the host's two configuration interfaces. Each call is
// answered from a script set by the test and recorded; the reference count
// starts at 1 (the test's own) and must end there.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"

#include <string>
#include <vector>

namespace idmint::test {

struct host_call {
  std::string method;
  std::string section;
  std::string key;
  bool section_text_null;
  bool key_text_null;
};

struct host_script {
  HRESULT result = S_OK;
  LONG value = 0;              // written by GetInt and GetBool
  bool call_receiver = false;  // GetString hands text to the receiver
  std::string text;            // what GetString hands over
  bool hold_receiver = false;  // AddRef the receiver and Release it before returning
};

template <typename Interface>
class fake_host_base : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE Reserved3() override { return unexpected("Reserved3"); }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return unexpected("Reserved5"); }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return unexpected("Reserved7"); }

  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                   LONG* value) override {
    record("GetInt", section, key);
    *value = script.value;
    return script.result;
  }

  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                      IStringSetter* receiver) override {
    record("GetString", section, key);
    if (script.hold_receiver) receiver->AddRef();
    if (script.call_receiver)
      receiver->SetString(static_cast<ULONG>(script.text.size()),
                          script.text.empty() ? "" : script.text.data());
    if (script.hold_receiver) receiver->Release();
    return script.result;
  }

  ULONG refs = 1;
  host_script script;
  std::vector<host_call> calls;

 protected:
  void record(const char* method, tagSTRING_ITEM section, tagSTRING_ITEM key) {
    host_call call{method, text_of(section), text_of(key), section.text == nullptr,
                   key.text == nullptr};
    calls.push_back(call);
  }
  HRESULT unexpected(const char* method) {
    calls.push_back({method, "", "", false, false});
    return E_NOTIMPL;
  }

 private:
  static std::string text_of(tagSTRING_ITEM item) {
    return item.text == nullptr ? std::string() : std::string(item.text, item.length);
  }
};

class fake_stat_data : public fake_host_base<IHostStatData> {
 public:
  HRESULT STDMETHODCALLTYPE Reserved6() override { return unexpected("Reserved6"); }
};

class fake_setting : public fake_host_base<IHostSetting> {
 public:
  HRESULT STDMETHODCALLTYPE GetBool(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                    LONG* value) override {
    record("GetBool", section, key);
    *value = bool_value;
    return bool_result;
  }

  // GetBool answers apart from the other reads, as the switches are read at
  // construction.
  HRESULT bool_result = S_OK;
  LONG bool_value = 0;
};

}  // namespace idmint::test
