// The built module when the allocator library has no storage: each COM entry
// answers E_OUTOFMEMORY, holds nothing, and the next call succeeds.
#include "com/design_ids.h"
#include "com/fake_host.h"
#include "com/loaded_module.h"
#include "com/peer_id_text.h"
#include "support/allocation_failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace idmint::test {
namespace {

class out_of_memory_test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(module.ready()) << module.path(); }
  void TearDown() override { EXPECT_EQ(module.DllCanUnloadNow(), S_OK); }

  loaded_module module;
};

const struct {
  const char* name;
  const GUID& clsid;
} classes[] = {
    {"CCtPeerId", design::CLSID_CtPeerId},
    {"CDownloadLibPlugin", design::CLSID_DownloadLibPlugin},
};

TEST_F(out_of_memory_test, class_object) {
  for (const auto& row : classes) {
    SCOPED_TRACE(row.name);
    void* out = &out;
    {
      allocation_failure failing(0);
      EXPECT_EQ(module.DllGetClassObject(row.clsid, design::IID_IClassFactory, &out),
                design::e_outofmemory);
    }
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
    ASSERT_EQ(module.DllGetClassObject(row.clsid, design::IID_IClassFactory, &out), S_OK)
        << "the next request gets the class object";
    ASSERT_NE(out, nullptr);
    static_cast<IUnknown*>(out)->Release();
  }
}

TEST_F(out_of_memory_test, instance_alone_and_aggregated) {
  for (const auto& row : classes) {
    SCOPED_TRACE(row.name);
    IClassFactory* factory = module.factory(row.clsid);
    ASSERT_NE(factory, nullptr);
    fake_outer outer;
    for (IUnknown* outer_unknown :
         {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(&outer)}) {
      SCOPED_TRACE(outer_unknown == nullptr ? "stand-alone" : "aggregated");
      void* out = &out;
      {
        allocation_failure failing(0);
        EXPECT_EQ(factory->CreateInstance(outer_unknown, design::IID_IUnknown, &out),
                  design::e_outofmemory);
      }
      EXPECT_EQ(out, nullptr);
      ASSERT_EQ(factory->CreateInstance(outer_unknown, design::IID_IUnknown, &out), S_OK)
          << "the next request gets an instance";
      EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 0u);
    }
    EXPECT_EQ(outer.refs(), 1);
    factory->Release();
  }
}

// The generator is created on the first request; without storage for it
// both classes answer E_OUTOFMEMORY, touch nothing of the caller's, and the
// next request creates it.
TEST_F(out_of_memory_test, generator_for_the_query_object) {
  auto* query = module.create<ICtPeerId>(design::CLSID_CtPeerId, design::IID_ICtPeerId);
  ASSERT_NE(query, nullptr);
  constexpr BYTE canary = 0xA5;
  BYTE buffer[16];
  std::memset(buffer, canary, sizeof buffer);
  ULONG length = sizeof buffer;
  {
    allocation_failure failing(0);
    EXPECT_EQ(query->GetPeerId(200, buffer, &length), design::e_outofmemory);
  }
  EXPECT_EQ(length, 16u);
  for (BYTE b : buffer) ASSERT_EQ(b, canary);
  ASSERT_EQ(query->GetPeerId(200, buffer, &length), S_OK);
  const std::string text(reinterpret_cast<const char*>(buffer), sizeof buffer);
  EXPECT_TRUE(is_peer_id(text));
  EXPECT_EQ(text.back(), 'A');
  EXPECT_EQ(query->Release(), 0u);
}

TEST_F(out_of_memory_test, generator_for_the_plugin_service) {
  auto* service = module.create<IDownloadLibPeerId>(design::CLSID_DownloadLibPlugin,
                                                    design::IID_IDownloadLibPeerId);
  ASSERT_NE(service, nullptr);
  fake_receiver receiver;
  {
    allocation_failure failing(0);
    EXPECT_EQ(service->GetPeerId(&receiver), design::e_outofmemory);
  }
  EXPECT_EQ(receiver.calls, 0);
  ASSERT_EQ(service->GetPeerId(&receiver), S_OK);
  EXPECT_TRUE(is_peer_id(receiver.last));
  EXPECT_EQ(service->Release(), 0u);
  EXPECT_EQ(receiver.refs(), 1);
}

std::uint64_t allocations_so_far() {
  oom_chunk_stats stats{};
  oom_chunk_get_stats(&stats);
  return stats.allocations;
}

// A query object's first request in a freshly loaded module, from getting
// the class object on.
HRESULT first_request(std::string& peer_id) {
  loaded_module module;
  if (!module.ready()) return E_FAIL;
  void* out = nullptr;
  HRESULT hr = module.DllGetClassObject(design::CLSID_CtPeerId, design::IID_IClassFactory, &out);
  if (FAILED(hr)) return hr;
  auto* factory = static_cast<IClassFactory*>(out);
  hr = factory->CreateInstance(nullptr, design::IID_ICtPeerId, &out);
  factory->Release();
  if (FAILED(hr)) return hr;
  auto* query = static_cast<ICtPeerId*>(out);
  BYTE buffer[16];
  ULONG length = sizeof buffer;
  hr = query->GetPeerId(200, buffer, &length);
  if (hr == S_OK) peer_id.assign(reinterpret_cast<const char*>(buffer), sizeof buffer);
  query->Release();
  return hr;
}

// Storage running out at any one allocation of the first request, the
// generator's composition included: the request succeeds or answers
// E_OUTOFMEMORY, no block outlives the module, and the next process serves.
// A source that fails for lack of storage falls back as any failing source
// does, so the identity bytes may differ; the stored product code never
// changes (the default stands in at most), and the release character is the
// same whatever fails.
TEST(out_of_memory_sweep_test, query_object_first_request) {
  std::string expected;
  const std::uint64_t start = allocations_so_far();
  ASSERT_EQ(first_request(expected), S_OK);
  const std::uint64_t count = allocations_so_far() - start;
  ASSERT_GT(count, 3u) << "class object, instance, generator, composition";
  for (std::uint32_t failing_at = 0; failing_at < count; ++failing_at) {
    SCOPED_TRACE(testing::Message() << "allocation " << failing_at << " fails");
    const std::int64_t before = outstanding_blocks();
    std::string peer_id;
    HRESULT hr;
    {
      allocation_failure failing(failing_at);
      hr = first_request(peer_id);
    }
    EXPECT_EQ(outstanding_blocks(), before) << "a block outlived the module";
    const std::string stored_code = expected.substr(12, 3);
    if (hr == S_OK) {
      ASSERT_TRUE(is_peer_id(peer_id)) << peer_id;
      EXPECT_EQ(peer_id.back(), 'A') << peer_id;
      const std::string code = peer_id.substr(12, 3);
      EXPECT_TRUE(code == stored_code || code == "KLM") << peer_id;
    } else {
      EXPECT_EQ(hr, design::e_outofmemory);
    }
    std::string again;
    ASSERT_EQ(first_request(again), S_OK);
    EXPECT_TRUE(is_peer_id(again)) << again;
    EXPECT_EQ(again.substr(12, 3), stored_code) << "the stored code was replaced";
  }
}

// The same for the plug-in's attach: Initialize succeeds or answers
// E_OUTOFMEMORY; detached and released, the plug-in leaves every host
// reference balanced and no block behind; attached again it serves.
HRESULT attach_once(fake_host& host, bool retry, std::string& peer_id) {
  loaded_module module;
  if (!module.ready()) return E_FAIL;
  void* out = nullptr;
  HRESULT hr =
      module.DllGetClassObject(design::CLSID_DownloadLibPlugin, design::IID_IClassFactory, &out);
  if (FAILED(hr)) return hr;
  auto* factory = static_cast<IClassFactory*>(out);
  hr = factory->CreateInstance(nullptr, design::IID_IDownloadLibPlugin, &out);
  factory->Release();
  if (FAILED(hr)) return hr;
  auto* plugin = static_cast<IDownloadLibPlugin*>(out);
  hr = plugin->Initialize(&host);
  if (retry && FAILED(hr)) hr = plugin->Initialize(&host);
  if (SUCCEEDED(hr) && plugin->QueryInterface(design::IID_IDownloadLibPeerId, &out) == S_OK) {
    fake_receiver receiver;
    auto* service = static_cast<IDownloadLibPeerId*>(out);
    if (service->GetPeerId(&receiver) == S_OK) peer_id = receiver.last;
    service->Release();
  }
  plugin->Uninitialize();
  plugin->Release();
  return hr;
}

TEST(out_of_memory_sweep_test, plugin_attach) {
  fake_host host;
  host.setting.values.set("env", "product_release_id", "200");
  std::string expected;
  const std::uint64_t start = allocations_so_far();
  ASSERT_EQ(attach_once(host, false, expected), S_OK);
  const std::uint64_t count = allocations_so_far() - start;
  ASSERT_TRUE(is_peer_id(expected)) << expected;
  for (std::uint32_t failing_at = 0; failing_at < count; ++failing_at) {
    SCOPED_TRACE(testing::Message() << "allocation " << failing_at << " fails");
    const std::int64_t before = outstanding_blocks();
    std::string peer_id;
    HRESULT hr;
    {
      allocation_failure failing(failing_at);
      hr = attach_once(host, true, peer_id);
    }
    EXPECT_TRUE(hr == S_OK || hr == design::e_outofmemory) << hr;
    EXPECT_EQ(outstanding_blocks(), before) << "a block outlived the module";
    EXPECT_EQ(host.refs(), 1);
    EXPECT_EQ(host.setting.refs(), 1);
    EXPECT_EQ(host.stat_data.refs(), 1);
    EXPECT_EQ(host.registered(design::IID_IDownloadLibPeerId), nullptr);
    if (hr == S_OK) {
      EXPECT_EQ(peer_id.back(), 'A') << "the host's release number: " << peer_id;
    }
  }
}

}  // namespace
}  // namespace idmint::test
