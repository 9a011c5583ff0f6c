// The download library plug-in object with a counting fake host, through the
// built module file.
#include "com/fake_host.h"
#include "com/loaded_module.h"
#include "com/peer_id_text.h"

#include "hollin_ui/oom_chunk.h"

#include <gtest/gtest.h>

#include <string>

namespace idmint::test {
namespace {

class plugin_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.ready()) << module.path();
    host.setting.values.set("env", "product_release_id", "200");
    plugin = module.create<IDownloadLibPlugin>(CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin);
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    if (plugin != nullptr) {
      EXPECT_EQ(plugin->Release(), 0u);
    }
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK) << "a module object is still alive";
    expect_all_given_back(host, receiver);
  }

  // What the registered service hands out. The host calls the pointer as it
  // was registered, without asking it for an interface first.
  std::string registered_peer_id() {
    IUnknown* registered = host.registered(IID_IDownloadLibPeerId);
    if (registered == nullptr) return "<none registered>";
    auto* peer_id = static_cast<IDownloadLibPeerId*>(static_cast<void*>(registered));
    const int calls = receiver.calls;
    const HRESULT hr = peer_id->GetPeerId(&receiver);
    if (hr != S_OK) return "<failed>";
    return receiver.calls == calls + 1 ? receiver.last : "<receiver not called>";
  }

  std::string direct_peer_id(IDownloadLibPlugin* of = nullptr) {
    void* service = nullptr;
    if ((of != nullptr ? of : plugin)->QueryInterface(IID_IDownloadLibPeerId, &service) != S_OK)
      return "<no service>";
    auto* peer_id = static_cast<IDownloadLibPeerId*>(service);
    const HRESULT hr = peer_id->GetPeerId(&receiver);
    peer_id->Release();
    return hr == S_OK ? receiver.last : "<failed>";
  }

  // The plug-in's own IDownloadLibPeerId pointer, not counted.
  void* service_pointer() {
    void* service = nullptr;
    if (plugin->QueryInterface(IID_IDownloadLibPeerId, &service) != S_OK) return nullptr;
    static_cast<IUnknown*>(service)->Release();
    return service;
  }

  loaded_module module;
  fake_host host;
  fake_receiver receiver;
  IDownloadLibPlugin* plugin = nullptr;
};

TEST_F(plugin_test, attach_serve_detach) {
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  EXPECT_EQ(host.refs(), 2) << "the plug-in keeps one host reference";
  EXPECT_EQ(host.get_interface_calls, 2);
  EXPECT_EQ(host.setting.refs(), 2) << "the setting reader's reference";
  EXPECT_EQ(host.stat_data.refs(), 2) << "the stat data reader's reference";
  EXPECT_EQ(host.register_calls, 1);
  ASSERT_NE(host.registered(IID_IDownloadLibPeerId), nullptr);
  EXPECT_EQ(static_cast<void*>(host.registered(IID_IDownloadLibPeerId)), service_pointer())
      << "registered under IID_IDownloadLibPeerId: that interface's own pointer";

  const std::string text = registered_peer_id();
  EXPECT_TRUE(is_peer_id(text));
  EXPECT_EQ(text.back(), 'A') << "the host's release number 200";
  EXPECT_EQ(receiver.calls, 1);

  EXPECT_EQ(plugin->Uninitialize(), S_OK);
  EXPECT_EQ(host.unregister_calls, 1);
  EXPECT_EQ(host.setting.refs(), 1);
  EXPECT_EQ(host.stat_data.refs(), 1);
  EXPECT_EQ(host.refs(), 2) << "the host reference stays until the plug-in goes";
  EXPECT_EQ(plugin->Release(), 0u);
  plugin = nullptr;
  EXPECT_EQ(host.refs(), 1);
}

TEST_F(plugin_test, cached_identifier_ignores_later_setting_changes) {
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  const std::string first = direct_peer_id();
  host.setting.values.set("env", "product_release_id", "1");
  host.setting.values.set("filter_peerid", "adapter_description", "*");
  const int reads = host.setting.values.reads + host.stat_data.values.reads;
  const std::string second = direct_peer_id();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.back(), 'A');
  EXPECT_EQ(host.setting.values.reads + host.stat_data.values.reads, reads)
      << "handing out the cached identifier reads no setting";
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
}

// The host's address patterns replace the built-in rules: one that matches
// every address rejects every adapter, so the volume serial (with its two
// fixed bytes 20 40) stands in.
TEST_F(plugin_test, host_patterns_decide_the_identity_bytes) {
  host.stat_data.values.set("filter_peerid", "filter_size", "1");
  host.stat_data.values.set("filter_peerid", "filter0", "NNNNNNNNNNNN");
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  const std::string text = registered_peer_id();
  ASSERT_TRUE(is_peer_id(text)) << text;
  EXPECT_EQ(text.substr(8, 4), "2040") << text;
  EXPECT_EQ(text.back(), 'A');
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
}

TEST_F(plugin_test, failed_host_reads_give_the_defaults) {
  const struct {
    const char* name;
    bool hand_out_stores;
    bool clear_values;
  } rows[] = {
      {"stores whose reads fail", true, true},
      {"no stores at all", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    host.hand_out_stores = row.hand_out_stores;
    if (row.clear_values) host.setting.values.clear();
    ASSERT_EQ(plugin->Initialize(&host), S_OK);
    const std::string text = registered_peer_id();
    EXPECT_TRUE(is_peer_id(text));
    EXPECT_EQ(text.back(), '1') << "release number 0";
    EXPECT_EQ(plugin->Uninitialize(), S_OK);
  }
}

TEST_F(plugin_test, initialize_twice_with_one_host) {
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  const std::string first = registered_peer_id();
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  EXPECT_EQ(host.refs(), 2) << "one host reference";
  EXPECT_EQ(host.register_calls, 2);
  EXPECT_EQ(host.setting.refs(), 2) << "the existing readers stay";
  EXPECT_EQ(registered_peer_id(), first) << "the existing generator stays";
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
}

TEST_F(plugin_test, a_second_host_replaces_the_first) {
  fake_host second;
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  ASSERT_EQ(plugin->Initialize(&second), S_OK);
  EXPECT_EQ(host.refs(), 1) << "the first host was released";
  EXPECT_EQ(second.refs(), 2);
  EXPECT_EQ(host.setting.refs(), 2) << "the readers keep the first host's stores";
  EXPECT_EQ(second.setting.refs(), 1);
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
  EXPECT_EQ(second.unregister_calls, 1);
  EXPECT_EQ(host.unregister_calls, 0);
  // The first host still holds its registration; it drops it as a host would.
  EXPECT_EQ(host.UnregisterInterface(IID_IDownloadLibPeerId), S_OK);
  EXPECT_EQ(plugin->Release(), 0u);
  plugin = nullptr;
  EXPECT_EQ(second.refs(), 1);
}

TEST_F(plugin_test, peer_id_before_any_host_and_after_detach) {
  const std::string before = direct_peer_id();
  EXPECT_TRUE(is_peer_id(before));
  EXPECT_EQ(before.back(), '1') << "no reader: release number 0";
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  EXPECT_EQ(registered_peer_id(), before) << "Initialize keeps the existing generator";
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
  const std::string after = direct_peer_id();
  EXPECT_EQ(after.back(), '1') << "a new generator without host readers";
}

// Any plug-in's Uninitialize removes the process-wide objects for all: the
// other plug-in then serves a generator made afresh, not the released one.
TEST_F(plugin_test, a_neighbour_detaching_leaves_no_released_generator_in_use) {
  auto* other = module.create<IDownloadLibPlugin>(CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  ASSERT_EQ(other->Initialize(&host), S_OK);
  const std::string attached = direct_peer_id(other);
  ASSERT_TRUE(is_peer_id(attached));
  EXPECT_EQ(attached.back(), 'A') << "the host's release number 200";
  EXPECT_EQ(direct_peer_id(), attached) << "one generator for both";

  EXPECT_EQ(plugin->Uninitialize(), S_OK);
  EXPECT_EQ(host.setting.refs(), 1) << "the readers are gone for both plug-ins";
  const std::string after = direct_peer_id(other);
  EXPECT_EQ(after.back(), '1') << "a new generator without host readers";
  EXPECT_EQ(after.substr(0, 15), attached.substr(0, 15)) << "same machine, same product code";
  EXPECT_EQ(direct_peer_id(), after) << "and the same one for both";

  EXPECT_EQ(other->Uninitialize(), S_OK);
  EXPECT_EQ(other->Release(), 0u);
}

// An outer object that takes the plug-in into itself: it answers IUnknown
// and, when told to, IDownloadLibPeerId with a service of its own; every
// other interface comes from the inner object. Counted like the fakes.
class aggregating_outer : public counted<IUnknown> {
 public:
  explicit aggregating_outer(bool own_service) : counted(IID_IUnknown), own_(own_service) {
    service.outer = this;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IDownloadLibPeerId)) {
      ++service_queries;
      if (own_) {
        *out = static_cast<IDownloadLibPeerId*>(&service);
        AddRef();
        return S_OK;
      }
    }
    if (IsEqualIID(iid, IID_IUnknown) || inner == nullptr) {
      return counted<IUnknown>::QueryInterface(iid, out);
    }
    return inner->QueryInterface(iid, out);
  }

  struct own_service : IDownloadLibPeerId {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      return outer->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return outer->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return outer->Release(); }
    HRESULT STDMETHODCALLTYPE GetPeerId(IStringSetter* receiver) override {
      if (receiver == nullptr) return E_POINTER;
      return receiver->SetString(13, "outer service");
    }
    aggregating_outer* outer = nullptr;
  } service;

  IUnknown* inner = nullptr;  // the plug-in's own IUnknown, held by the test
  int service_queries = 0;

 private:
  bool own_;
};

// Aggregated, the plug-in registers what the outer object answers for
// IDownloadLibPeerId: the whole object's service, not the inner part's.
TEST_F(plugin_test, aggregated_plugin_registers_the_outer_objects_service) {
  const struct {
    const char* name;
    bool own_service;
    std::string served;
  } rows[] = {{"outer hands out the plug-in's service", false, ""},
              {"outer has a service of its own", true, "outer service"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    aggregating_outer outer(row.own_service);
    IClassFactory* factory = module.factory(CLSID_DownloadLibPlugin);
    ASSERT_NE(factory, nullptr);
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), S_OK);
    factory->Release();
    outer.inner = static_cast<IUnknown*>(out);
    ASSERT_EQ(outer.QueryInterface(IID_IDownloadLibPlugin, &out), S_OK);
    auto* part = static_cast<IDownloadLibPlugin*>(out);

    ASSERT_EQ(part->Initialize(&host), S_OK);
    EXPECT_EQ(outer.service_queries, 1) << "the plug-in asked the outer object";
    ASSERT_EQ(outer.QueryInterface(IID_IDownloadLibPeerId, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(static_cast<void*>(host.registered(IID_IDownloadLibPeerId)), out);
    const std::string served = registered_peer_id();
    if (row.own_service) {
      EXPECT_EQ(served, row.served);
    } else {
      EXPECT_TRUE(is_peer_id(served)) << served;
    }
    EXPECT_EQ(outer.refs(), 3) << "the part held by the test and the host's registration";

    EXPECT_EQ(part->Uninitialize(), S_OK);
    part->Release();
    EXPECT_EQ(outer.refs(), 1);
    EXPECT_EQ(outer.inner->Release(), 0u);
    outer.inner = nullptr;
  }
}

TEST_F(plugin_test, fixed_answers_in_every_state) {
  for (int state = 0; state < 3; ++state) {
    SCOPED_TRACE("state " + std::to_string(state));
    EXPECT_EQ(plugin->QueryStatus(), 1);
    EXPECT_EQ(plugin->Configure(0), S_OK);
    EXPECT_EQ(plugin->Configure(0xFFFFFFFFu), S_OK);
    if (state == 0) {
      ASSERT_EQ(plugin->Initialize(&host), S_OK);
    } else if (state == 1) {
      ASSERT_EQ(plugin->Uninitialize(), S_OK);
    }
  }
}

TEST_F(plugin_test, null_arguments_and_detach_before_attach) {
  EXPECT_EQ(plugin->Initialize(nullptr), E_POINTER);
  EXPECT_EQ(plugin->Uninitialize(), S_OK) << "no host to tell";
  EXPECT_EQ(host.unregister_calls, 0);
  void* service = nullptr;
  ASSERT_EQ(plugin->QueryInterface(IID_IDownloadLibPeerId, &service), S_OK);
  auto* peer_id = static_cast<IDownloadLibPeerId*>(service);
  EXPECT_EQ(peer_id->GetPeerId(nullptr), E_POINTER);
  EXPECT_EQ(peer_id->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  peer_id->Release();
}

TEST_F(plugin_test, receiver_result_is_ignored) {
  receiver.result = E_FAIL;
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  EXPECT_TRUE(is_peer_id(registered_peer_id()));
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
}

TEST_F(plugin_test, two_interfaces_one_count) {
  void* unknown = nullptr;
  void* service = nullptr;
  void* same = nullptr;
  ASSERT_EQ(plugin->QueryInterface(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(plugin->QueryInterface(IID_IDownloadLibPlugin, &same), S_OK);
  ASSERT_EQ(plugin->QueryInterface(IID_IDownloadLibPeerId, &service), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(plugin));
  EXPECT_EQ(same, static_cast<void*>(plugin));
  EXPECT_NE(service, static_cast<void*>(plugin));
  auto* peer_id = static_cast<IDownloadLibPeerId*>(service);
  void* back = nullptr;
  ASSERT_EQ(peer_id->QueryInterface(IID_IUnknown, &back), S_OK);
  EXPECT_EQ(back, static_cast<void*>(plugin)) << "one identity";
  EXPECT_EQ(peer_id->AddRef(), 6u);
  EXPECT_EQ(plugin->Release(), 5u);
  EXPECT_EQ(peer_id->Release(), 4u);
  static_cast<IUnknown*>(back)->Release();
  static_cast<IUnknown*>(unknown)->Release();
  static_cast<IUnknown*>(same)->Release();
  EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);

  void* missing = &missing;
  EXPECT_EQ(peer_id->QueryInterface(IID_ICtPeerId, &missing), E_NOINTERFACE);
  EXPECT_EQ(missing, nullptr);
}

// Every block the module takes comes from the allocator library, and all of
// them go back once the plug-in is detached and released.
TEST_F(plugin_test, allocations_go_through_the_allocator_library) {
  EXPECT_EQ(plugin->Release(), 0u);
  oom_chunk_stats start{};
  oom_chunk_get_stats(&start);
  plugin = module.create<IDownloadLibPlugin>(CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin);
  ASSERT_NE(plugin, nullptr);
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  EXPECT_TRUE(is_peer_id(registered_peer_id()));
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
  EXPECT_EQ(plugin->Release(), 0u);
  plugin = nullptr;
  oom_chunk_stats end{};
  oom_chunk_get_stats(&end);
  EXPECT_GT(end.allocations, start.allocations);
  EXPECT_EQ(end.outstanding, start.outstanding);
}

// A host may destroy an attached plug-in without detaching it; the readers
// then hold no lock on the module, but unloading it gives back what they hold
// of the host.
TEST(plugin_unload_test, unloading_gives_back_the_readers_of_a_plugin_never_detached) {
  fake_host host;
  loaded_module module;
  ASSERT_TRUE(module.ready()) << module.path();
  auto* plugin = module.create<IDownloadLibPlugin>(CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin);
  ASSERT_NE(plugin, nullptr);
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  // The host drops the service as it would on its own shutdown.
  EXPECT_EQ(host.UnregisterInterface(IID_IDownloadLibPeerId), S_OK);
  EXPECT_EQ(plugin->Release(), 0u);
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  EXPECT_EQ(host.setting.refs(), 2) << "the readers stay while the module is loaded";
  EXPECT_EQ(host.stat_data.refs(), 2);
  module.unload();
  EXPECT_EQ(host.refs(), 1);
  EXPECT_EQ(host.setting.refs(), 1);
  EXPECT_EQ(host.stat_data.refs(), 1);
}

}  // namespace
}  // namespace idmint::test
