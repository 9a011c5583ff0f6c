// One thread attaches and detaches a plug-in over and over while others
// query, each through a query object of its own, through the built module
// file. Run natively under AddressSanitizer and under ThreadSanitizer, so a
// reader or generator freed under another thread's composition, or a race on
// them, is reported.
#include "com/loaded_module.h"
#include "com/peer_id_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace idmint::test {
namespace {

// A host whose counts any thread may change; its answers are fixed.
template <typename I>
class shared_counted : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own_iid_)) return E_NOINTERFACE;
    *out = static_cast<I*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs_); }
  long refs() const { return refs_.load(); }

 protected:
  explicit shared_counted(const IID& own_iid) : own_iid_(own_iid) {}

  static bool is(const tagSTRING_ITEM& item, const char* text) {
    return item.length == std::strlen(text) && std::memcmp(item.text, text, item.length) == 0;
  }

 private:
  IID own_iid_;
  std::atomic<long> refs_{1};
};

class race_setting : public shared_counted<IHostSetting> {
 public:
  race_setting() : shared_counted(IID_IHostSetting) {}
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM, tagSTRING_ITEM key, LONG* value) override {
    if (!is(key, "product_release_id")) return E_FAIL;
    *value = 200;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBool(tagSTRING_ITEM, tagSTRING_ITEM, LONG*) override {
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM, tagSTRING_ITEM, IStringSetter*) override {
    return E_FAIL;
  }
};

// Two address patterns that match no real adapter, so every composition
// reads three keys through the reader.
class race_stat_data : public shared_counted<IHostStatData> {
 public:
  race_stat_data() : shared_counted(IID_IHostStatData) {}
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM, tagSTRING_ITEM key, LONG* value) override {
    if (!is(key, "filter_size")) return E_FAIL;
    *value = 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM, tagSTRING_ITEM key,
                                      IStringSetter* receiver) override {
    const char* pattern = is(key, "filter0") ? "0000000000A1" : "0000000000A2";
    receiver->SetString(12, pattern);
    return S_OK;
  }
};

// Only the attaching thread registers and unregisters.
class race_host : public shared_counted<IDownloadLibHost> {
 public:
  race_host() : shared_counted(IID_IUnknown) {}
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterInterface(REFIID, IUnknown* object) override {
    if (object == nullptr) return E_POINTER;
    object->AddRef();
    if (registered != nullptr) registered->Release();
    registered = object;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterInterface(REFIID) override {
    if (registered == nullptr) return E_FAIL;
    registered->Release();
    registered = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IHostSetting)) return setting.QueryInterface(iid, object);
    if (IsEqualIID(iid, IID_IHostStatData)) return stat_data.QueryInterface(iid, object);
    return E_NOINTERFACE;
  }

  race_setting setting;
  race_stat_data stat_data;
  IUnknown* registered = nullptr;
};

TEST(detach_race_test, queries_on_other_threads_while_a_host_attaches_and_detaches) {
  loaded_module module;
  ASSERT_TRUE(module.ready()) << module.path();
  race_host host;
  constexpr int query_threads = 7;
  constexpr int queries_each = 1000;
  constexpr int attaches = 3000;
  // Bounds the run on a slow machine; the counts bound it on a fast one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const auto in_time = [&] { return std::chrono::steady_clock::now() < deadline; };

  std::atomic<int> querying{query_threads};
  std::atomic<int> wrong{0};
  std::atomic<int> queries{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < query_threads; ++t) {
    threads.emplace_back([&] {
      auto* query = module.create<ICtPeerId>(CLSID_CtPeerId, IID_ICtPeerId);
      for (int i = 0; query != nullptr && i < queries_each && in_time(); ++i) {
        BYTE buffer[16];
        ULONG length = sizeof buffer;
        const HRESULT hr = query->GetPeerId(0, buffer, &length);
        const std::string text(reinterpret_cast<const char*>(buffer), hr == S_OK ? length : 0);
        // 'A' while the host's release number is read, '1' while none is.
        if (hr != S_OK || !is_peer_id(text) || (text.back() != 'A' && text.back() != '1')) ++wrong;
        ++queries;
      }
      if (query == nullptr) {
        ++wrong;
      } else {
        query->Release();
      }
      --querying;
    });
  }

  int attached = 0;
  auto* plugin = module.create<IDownloadLibPlugin>(CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin);
  ASSERT_NE(plugin, nullptr);
  for (; attached < attaches && querying.load() > 0 && in_time(); ++attached) {
    if (plugin->Initialize(&host) != S_OK) ++wrong;
    if (plugin->Uninitialize() != S_OK) ++wrong;
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(plugin->Release(), 0u);

  EXPECT_EQ(wrong.load(), 0) << "of " << queries.load() << " queries and " << attached
                             << " attaches";
  EXPECT_GT(attached, 0);
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  EXPECT_EQ(host.refs(), 1);
  EXPECT_EQ(host.setting.refs(), 1);
  EXPECT_EQ(host.stat_data.refs(), 1);
  EXPECT_EQ(host.registered, nullptr);
}

}  // namespace
}  // namespace idmint::test
