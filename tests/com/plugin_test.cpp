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
    EXPECT_EQ(host.refs(), 1) << "host";
    EXPECT_EQ(host.setting.refs(), 1) << "setting";
    EXPECT_EQ(host.stat_data.refs(), 1) << "stat data";
    EXPECT_EQ(receiver.refs(), 1) << "receiver";
    EXPECT_EQ(host.registered(IID_IDownloadLibPeerId), nullptr) << "still registered";
  }

  // What the registered service hands out, as the host asks for it.
  std::string registered_peer_id() {
    IUnknown* registered = host.registered(IID_IDownloadLibPeerId);
    if (registered == nullptr) return "<none registered>";
    void* service = nullptr;
    if (registered->QueryInterface(IID_IDownloadLibPeerId, &service) != S_OK) return "<no service>";
    auto* peer_id = static_cast<IDownloadLibPeerId*>(service);
    const HRESULT hr = peer_id->GetPeerId(&receiver);
    peer_id->Release();
    return hr == S_OK ? receiver.last : "<failed>";
  }

  std::string direct_peer_id() {
    void* service = nullptr;
    if (plugin->QueryInterface(IID_IDownloadLibPeerId, &service) != S_OK) return "<no service>";
    auto* peer_id = static_cast<IDownloadLibPeerId*>(service);
    const HRESULT hr = peer_id->GetPeerId(&receiver);
    peer_id->Release();
    return hr == S_OK ? receiver.last : "<failed>";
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

}  // namespace
}  // namespace idmint::test
