// Hosts that call back into the module from inside the calls it makes on
// them, through the built module file: attaching, detaching and querying from
// within a composition, a reader's construction or the plug-in's own attach
// and detach. Natively the sanitizers see every leak and freed object used.
#include "com/fake_host.h"
#include "com/loaded_module.h"
#include "com/peer_id_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace idmint::test {
namespace {

using hook = std::function<void(const std::string&)>;

class reentry_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.ready()) << module.path();
    host.setting.values.set("env", "product_release_id", "200");
    plugin = new_plugin();
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    for (hook* h : {&host.on_call, &host.setting.on_call, &host.stat_data.on_call}) *h = nullptr;
    if (plugin != nullptr) {
      plugin->Uninitialize();
      EXPECT_EQ(plugin->Release(), 0u);
    }
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK) << "a module object is still alive";
    expect_all_given_back(host, receiver);
  }

  IDownloadLibPlugin* new_plugin() {
    return module.create<IDownloadLibPlugin>(CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin);
  }

  // A query object's identifier for release, or what went wrong.
  std::string query(ULONG release) {
    auto* query = module.create<ICtPeerId>(CLSID_CtPeerId, IID_ICtPeerId);
    if (query == nullptr) return "<no object>";
    BYTE buffer[16];
    ULONG length = sizeof buffer;
    const HRESULT hr = query->GetPeerId(release, buffer, &length);
    query->Release();
    if (hr != S_OK) return "<failed " + std::to_string(hr) + ">";
    return std::string(reinterpret_cast<const char*>(buffer), length);
  }

  // What the plug-in's IDownloadLibPeerId hands out.
  std::string service_peer_id(IDownloadLibPlugin* of) {
    void* service = nullptr;
    if (of->QueryInterface(IID_IDownloadLibPeerId, &service) != S_OK) return "<no service>";
    auto* peer_id = static_cast<IDownloadLibPeerId*>(service);
    const int calls = receiver.calls;
    const HRESULT hr = peer_id->GetPeerId(&receiver);
    peer_id->Release();
    if (hr != S_OK) return "<failed>";
    return receiver.calls == calls + 1 ? receiver.last : "<receiver not called>";
  }

  // A second plug-in attached to the same host and detached again.
  void attach_and_detach_another() {
    IDownloadLibPlugin* other = new_plugin();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Initialize(&host), S_OK);
    EXPECT_EQ(other->Uninitialize(), S_OK);
    EXPECT_EQ(other->Release(), 0u);
  }

  // Runs action, once, from inside the first call named call.
  static void reenter_once(hook& at, const std::string& call, std::function<void()> action) {
    at = [call, action, done = false](const std::string& name) mutable {
      if (done || name != call) return;
      done = true;
      action();
    };
  }

  int host_reads() const { return host.setting.values.reads + host.stat_data.values.reads; }

  loaded_module module;
  fake_host host;
  fake_receiver receiver;
  IDownloadLibPlugin* plugin = nullptr;
};

// A query made while the first composition builds the generator gets an
// identifier composed without the host; the generator being built is the one
// kept, with the host's release number.
TEST_F(reentry_test, a_query_inside_the_first_composition_builds_no_second_generator) {
  const struct {
    const char* name;
    std::function<std::string()> nested;
    char last;
  } rows[] = {
      {"query object", [&] { return query(64); }, '9'},
      {"the plug-in's own service", [&] { return service_peer_id(plugin); }, '1'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string nested;
    int nested_reads = -1;
    reenter_once(host.stat_data.on_call, "GetInt filter_size", [&] {
      const int before = host_reads();
      nested = row.nested();
      nested_reads = host_reads() - before;
    });
    ASSERT_EQ(plugin->Initialize(&host), S_OK);
    EXPECT_TRUE(is_peer_id(nested));
    EXPECT_EQ(nested.back(), row.last) << nested;
    EXPECT_EQ(nested_reads, 0) << "composed without the host";
    const std::string cached = service_peer_id(plugin);
    EXPECT_TRUE(is_peer_id(cached));
    EXPECT_EQ(cached.back(), 'A') << "the host's release number 200";
    EXPECT_EQ(plugin->Uninitialize(), S_OK);
    EXPECT_EQ(host.setting.refs(), 1);
    EXPECT_EQ(host.stat_data.refs(), 1);
  }
}

// A plug-in attached while the setting reader reads its switches finds the
// reader under way: one reader, built with the first attach, and no
// generator until the outer attach has its readers.
TEST_F(reentry_test, a_plugin_attached_from_get_bool_leaves_one_setting_reader) {
  IDownloadLibPlugin* other = new_plugin();
  ASSERT_NE(other, nullptr);
  HRESULT nested = E_FAIL;
  reenter_once(host.setting.on_call, "GetBool show_peer_id",
               [&] { nested = other->Initialize(&host); });
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  EXPECT_EQ(nested, S_OK);
  EXPECT_EQ(host.setting.refs(), 2) << "one reader's reference";
  EXPECT_EQ(host.stat_data.refs(), 2) << "one reader's reference";
  EXPECT_EQ(service_peer_id(other).back(), 'A') << "generator made with the setting reader";
  EXPECT_EQ(other->Uninitialize(), S_OK);
  EXPECT_EQ(host.setting.refs(), 1);
  EXPECT_EQ(host.stat_data.refs(), 1);
  EXPECT_EQ(other->Release(), 0u);
}

// No memory ran out, so Initialize succeeds, whatever a callback detached.
TEST_F(reentry_test, initialize_succeeds_when_a_callback_detaches) {
  enum fake { host_object, setting_store, stat_data_store };
  const struct {
    const char* name;
    fake at;
    const char* call;
    int nth;
  } callbacks[] = {
      {"second GetInterface", host_object, "GetInterface", 2},
      {"setting switch", setting_store, "GetBool show_peer_id", 1},
      {"address filter count", stat_data_store, "GetInt filter_size", 1},
      {"release number", setting_store, "GetInt product_release_id", 1},
  };
  const struct {
    const char* name;
    std::function<void()> action;
  } actions[] = {
      {"this plug-in detached", [&] { EXPECT_EQ(plugin->Uninitialize(), S_OK); }},
      {"another attached and detached", [&] { attach_and_detach_another(); }},
  };
  for (const auto& callback : callbacks) {
    for (const auto& action : actions) {
      SCOPED_TRACE(std::string(callback.name) + ", " + action.name);
      hook& at = callback.at == host_object     ? host.on_call
                 : callback.at == setting_store ? host.setting.on_call
                                                : host.stat_data.on_call;
      int seen = 0;
      at = [&](const std::string& name) {
        if (name == callback.call && ++seen == callback.nth) action.action();
      };
      EXPECT_EQ(plugin->Initialize(&host), S_OK);
      at = nullptr;
      EXPECT_TRUE(is_peer_id(service_peer_id(plugin)));
      EXPECT_EQ(plugin->Uninitialize(), S_OK);
      EXPECT_EQ(host.setting.refs(), 1);
      EXPECT_EQ(host.stat_data.refs(), 1);
      EXPECT_EQ(host.registered(IID_IDownloadLibPeerId), nullptr);
    }
  }
}

// A detach from inside GetString ends the process-wide readers, not the one
// a running composition reads through: it goes on to the last filter key,
// and the reader goes when that composition ends.
TEST_F(reentry_test, a_detach_from_get_string_leaves_the_composition_its_readers) {
  host.stat_data.values.set("filter_peerid", "filter_size", "3");
  for (const char* key : {"filter0", "filter1", "filter2"})
    host.stat_data.values.set("filter_peerid", key, "NNNNNNNNNNNN");
  const struct {
    const char* name;
    bool attach_first;
  } rows[] = {
      {"the first composition, in Initialize", false},
      {"a query's composition", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.attach_first) {
      ASSERT_EQ(plugin->Initialize(&host), S_OK);
    }
    std::vector<std::string> after;
    bool detached = false;
    host.stat_data.on_call = [&](const std::string& name) {
      if (detached && name.rfind("Get", 0) == 0) after.push_back(name);
      if (detached || name != "GetString filter0") return;
      detached = true;
      EXPECT_EQ(plugin->Uninitialize(), S_OK);
    };
    std::string peer_id;
    if (row.attach_first) {
      peer_id = query(0);
    } else {
      ASSERT_EQ(plugin->Initialize(&host), S_OK);
      peer_id = service_peer_id(plugin);
    }
    host.stat_data.on_call = nullptr;
    ASSERT_TRUE(detached);
    EXPECT_EQ(after, (std::vector<std::string>{"GetString filter1", "GetString filter2"}));
    ASSERT_TRUE(is_peer_id(peer_id));
    EXPECT_EQ(peer_id.substr(8, 4), "2040") << "every adapter filtered: the volume serial";
    EXPECT_EQ(peer_id.back(), 'A') << "the host's release number, read after the detach";
    if (row.attach_first) {
      EXPECT_EQ(host.stat_data.refs(), 1) << "the composition's reader went with it";
      EXPECT_EQ(host.setting.refs(), 1);
    }
    EXPECT_EQ(plugin->Uninitialize(), S_OK);
  }
}

// Detaching runs a query from UnregisterInterface, and inside that query's
// composition the host detaches again: the query keeps its generator and
// readers to its end.
TEST_F(reentry_test, a_query_inside_unregister_outlives_a_second_detach) {
  ASSERT_EQ(plugin->Initialize(&host), S_OK);
  std::string nested;
  reenter_once(host.on_call, "UnregisterInterface", [&] {
    reenter_once(host.stat_data.on_call, "GetInt filter_size",
                 [&] { EXPECT_EQ(plugin->Uninitialize(), S_OK); });
    nested = query(0);
  });
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
  EXPECT_TRUE(is_peer_id(nested));
  EXPECT_EQ(nested.back(), 'A') << "the host's release number, read after the inner detach";
  EXPECT_EQ(host.setting.refs(), 1);
  EXPECT_EQ(host.stat_data.refs(), 1);
  EXPECT_EQ(query(0).back(), '1') << "detached: a new generator without the host";
}

// Attaching to a second host gives the first one back and takes the new one;
// a host whose AddRef or Release attaches the plug-in in turn must not make
// the swap release a host twice or keep one no longer stored.
TEST_F(reentry_test, a_host_swap_survives_counting_calls_that_attach_again) {
  fake_host second;
  const struct {
    const char* name;
    fake_host* at;
    const char* call;
  } rows[] = {
      {"the first host's Release", &host, "Release"},
      {"the second host's AddRef", &second, "AddRef"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(plugin->Initialize(&host), S_OK);
    HRESULT nested = E_FAIL;
    reenter_once(row.at->on_call, row.call, [&] { nested = plugin->Initialize(&second); });
    EXPECT_EQ(plugin->Initialize(&second), S_OK);
    row.at->on_call = nullptr;
    EXPECT_EQ(nested, S_OK);
    EXPECT_EQ(host.refs(), 1) << "the first host given back once";
    EXPECT_EQ(second.refs(), 2) << "one reference on the stored host";
    EXPECT_EQ(plugin->Uninitialize(), S_OK);
    // The first host keeps its registration; it drops it as a host would.
    host.UnregisterInterface(IID_IDownloadLibPeerId);
    // Back to the first host for the next row.
    ASSERT_EQ(plugin->Initialize(&host), S_OK);
    EXPECT_EQ(plugin->Uninitialize(), S_OK);
    EXPECT_EQ(second.refs(), 1);
  }
  EXPECT_EQ(plugin->Release(), 0u);
  plugin = nullptr;
  EXPECT_EQ(second.refs(), 1);
  EXPECT_EQ(second.setting.refs(), 1);
  EXPECT_EQ(second.stat_data.refs(), 1);
}

// A dying plug-in gives the host back its reference. A host may free unused
// libraries from that Release; the module must not answer that it can go
// while its code is still running there, stand-alone or aggregated.
TEST_F(reentry_test, a_dying_plugin_keeps_the_module_while_it_releases_the_host) {
  EXPECT_EQ(plugin->Release(), 0u);
  plugin = nullptr;
  for (const bool aggregated : {false, true}) {
    SCOPED_TRACE(aggregated ? "aggregated" : "stand-alone");
    fake_outer outer;
    IUnknown* object = nullptr;
    if (aggregated) {
      IClassFactory* factory = module.factory(CLSID_DownloadLibPlugin);
      ASSERT_NE(factory, nullptr);
      void* out = nullptr;
      ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), S_OK);
      factory->Release();
      object = static_cast<IUnknown*>(out);
    } else {
      object = new_plugin();
      ASSERT_NE(object, nullptr);
    }
    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IDownloadLibPlugin, &out), S_OK);
    auto* attached = static_cast<IDownloadLibPlugin*>(out);
    ASSERT_EQ(attached->Initialize(&host), S_OK);
    EXPECT_EQ(attached->Uninitialize(), S_OK);
    attached->Release();

    HRESULT while_released = E_FAIL;
    reenter_once(host.on_call, "Release", [&] { while_released = module.DllCanUnloadNow(); });
    EXPECT_EQ(object->Release(), 0u);
    host.on_call = nullptr;
    EXPECT_EQ(while_released, S_FALSE);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
    EXPECT_EQ(outer.refs(), 1);
  }
}

// Every callback of the host and its stores, AddRef and Release included,
// calls back in turn with each of the module's ways in. Nothing deadlocks,
// every answer keeps its form, and every reference comes back.
TEST_F(reentry_test, a_host_calling_back_from_every_callback) {
  int depth = 0;
  int turn = 0;
  int reentries = 0;
  const std::function<void()> ways_in[] = {
      [&] { EXPECT_TRUE(is_peer_id(query(0))); },
      [&] { EXPECT_TRUE(is_peer_id(service_peer_id(plugin))); },
      [&] { EXPECT_EQ(plugin->Uninitialize(), S_OK); },
      [&] { attach_and_detach_another(); },
      [&] { EXPECT_EQ(plugin->Initialize(&host), S_OK); },
  };
  const hook calling_back = [&](const std::string&) {
    if (depth != 0) return;
    ++depth;
    ++reentries;
    ways_in[turn++ % std::size(ways_in)]();
    --depth;
  };
  for (hook* h : {&host.on_call, &host.setting.on_call, &host.stat_data.on_call}) *h = calling_back;
  // Each round starts the turns at another way in.
  for (int round = 0; round < static_cast<int>(std::size(ways_in)); ++round) {
    SCOPED_TRACE(round);
    turn = round;
    EXPECT_EQ(plugin->Initialize(&host), S_OK);
    EXPECT_TRUE(is_peer_id(service_peer_id(plugin)));
    EXPECT_TRUE(is_peer_id(query(200)));
    EXPECT_EQ(plugin->Uninitialize(), S_OK);
  }
  for (hook* h : {&host.on_call, &host.setting.on_call, &host.stat_data.on_call}) *h = nullptr;
  EXPECT_GT(reentries, 20);
  EXPECT_EQ(plugin->Uninitialize(), S_OK);
  EXPECT_EQ(host.setting.refs(), 1);
  EXPECT_EQ(host.stat_data.refs(), 1);
  EXPECT_EQ(host.registered(IID_IDownloadLibPeerId), nullptr);
}

}  // namespace
}  // namespace idmint::test
