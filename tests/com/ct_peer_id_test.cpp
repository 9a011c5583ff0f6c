// The stand-alone query object, through the built module file.
#include "com/fake_host.h"
#include "com/loaded_module.h"
#include "com/peer_id_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace idmint::test {
namespace {

class ct_peer_id_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.ready()) << module.path();
    query = module.create<ICtPeerId>(CLSID_CtPeerId, IID_ICtPeerId);
    ASSERT_NE(query, nullptr);
  }
  void TearDown() override {
    if (query != nullptr) {
      EXPECT_EQ(query->Release(), 0u);
    }
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  }

  // The identifier for release, or "" on failure.
  std::string peer_id(ULONG release) {
    BYTE buffer[16] = {};
    ULONG length = sizeof buffer;
    if (query->GetPeerId(release, buffer, &length) != S_OK) return {};
    return std::string(reinterpret_cast<const char*>(buffer), length);
  }

  loaded_module module;
  ICtPeerId* query = nullptr;
};

TEST_F(ct_peer_id_test, capacity_decides_and_nothing_past_the_identifier_is_written) {
  const struct {
    ULONG capacity;
    HRESULT result;
    ULONG length_after;
  } rows[] = {
      {0, TYPE_E_BUFFERTOOSMALL, 0},
      {15, TYPE_E_BUFFERTOOSMALL, 15},
      {16, S_OK, 16},
      {17, S_OK, 16},
      {100, S_OK, 16},
      {0xFFFFFFFFu, S_OK, 16},
  };
  constexpr BYTE canary = 0xA5;
  for (const auto& row : rows) {
    SCOPED_TRACE("capacity " + std::to_string(row.capacity));
    BYTE buffer[128];
    std::memset(buffer, canary, sizeof buffer);
    ULONG length = row.capacity;
    EXPECT_EQ(query->GetPeerId(200, buffer, &length), row.result);
    EXPECT_EQ(length, row.length_after);
    const std::size_t written = row.result == S_OK ? 16 : 0;
    if (written != 0) {
      const std::string text(reinterpret_cast<const char*>(buffer), 16);
      EXPECT_TRUE(is_peer_id(text));
      EXPECT_EQ(text[15], 'A') << "release 200";
    }
    for (std::size_t i = written; i < sizeof buffer; ++i) {
      ASSERT_EQ(buffer[i], canary) << "byte " << i << " was written";
    }
  }
}

TEST_F(ct_peer_id_test, each_call_composes_with_its_own_release_number) {
  const struct {
    ULONG release;
    char last;
  } rows[] = {
      {0, '1'}, {1, '2'}, {31, '6'}, {32, '8'}, {127, '9'}, {200, 'A'}, {0xFFFFFFFFu, 'Y'},
  };
  std::string first;
  for (const auto& row : rows) {
    SCOPED_TRACE("release " + std::to_string(row.release));
    const std::string text = peer_id(row.release);
    ASSERT_TRUE(is_peer_id(text));
    EXPECT_EQ(text.back(), row.last);
    if (first.empty()) first = text;
    EXPECT_EQ(text.substr(0, 15), first.substr(0, 15)) << "the same machine and product code";
  }
}

TEST_F(ct_peer_id_test, too_small_a_buffer_still_uses_up_the_release_number) {
  BYTE small[15];
  ULONG length = sizeof small;
  EXPECT_EQ(query->GetPeerId(200, small, &length), TYPE_E_BUFFERTOOSMALL);
  // No reader: a composition without a new number ends in 1.
  EXPECT_EQ(peer_id(0).back(), '1');
}

// A caller may probe with no buffer: a capacity below 16 still composes and
// answers TYPE_E_BUFFERTOOSMALL. E_POINTER only where a pointer would be used.
TEST_F(ct_peer_id_test, null_pointers_only_where_they_would_be_used) {
  const struct {
    ULONG capacity;
    HRESULT result;
  } rows[] = {
      {0, TYPE_E_BUFFERTOOSMALL},
      {15, TYPE_E_BUFFERTOOSMALL},
      {16, E_POINTER},
      {100, E_POINTER},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("no buffer, capacity " + std::to_string(row.capacity));
    ULONG length = row.capacity;
    EXPECT_EQ(query->GetPeerId(200, nullptr, &length), row.result);
    EXPECT_EQ(length, row.capacity);
  }
  BYTE buffer[16];
  EXPECT_EQ(query->GetPeerId(0, buffer, nullptr), E_POINTER);
  EXPECT_EQ(query->QueryInterface(IID_ICtPeerId, nullptr), E_POINTER);
}

TEST_F(ct_peer_id_test, one_identity_and_one_interface) {
  void* unknown = nullptr;
  void* same = nullptr;
  ASSERT_EQ(query->QueryInterface(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(query->QueryInterface(IID_ICtPeerId, &same), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(query));
  EXPECT_EQ(same, static_cast<void*>(query));
  EXPECT_EQ(static_cast<IUnknown*>(unknown)->Release(), 2u);
  EXPECT_EQ(static_cast<IUnknown*>(same)->Release(), 1u);

  const IID* others[] = {&IID_IDownloadLibPlugin, &IID_IDownloadLibPeerId, &IID_IClassFactory,
                         &IID_IStringSetter};
  for (std::size_t i = 0; i < std::size(others); ++i) {
    void* out = &out;
    EXPECT_EQ(query->QueryInterface(*others[i], &out), E_NOINTERFACE) << "row " << i;
    EXPECT_EQ(out, nullptr) << "row " << i;
  }
}

// The query path composes afresh and leaves the cached identifier that the
// plug-in hands out as the generator's constructor made it.
TEST_F(ct_peer_id_test, leaves_the_cached_identifier_alone) {
  EXPECT_EQ(peer_id(200).back(), 'A');  // creates the generator: cached with release 0
  auto* plugin = module.create<IDownloadLibPeerId>(CLSID_DownloadLibPlugin, IID_IDownloadLibPeerId);
  ASSERT_NE(plugin, nullptr);
  fake_receiver receiver;
  EXPECT_EQ(plugin->GetPeerId(&receiver), S_OK);
  EXPECT_EQ(receiver.last.back(), '1');
  EXPECT_EQ(peer_id(0xFFFFFFFFu).back(), 'Y');
  EXPECT_EQ(plugin->GetPeerId(&receiver), S_OK);
  EXPECT_EQ(receiver.last.back(), '1');
  EXPECT_EQ(plugin->Release(), 0u);
  EXPECT_EQ(receiver.refs(), 1);
}

}  // namespace
}  // namespace idmint::test
