#include "identity/peer_id_generator.h"

#include "hollin_ui/oom_chunk.h"
#include "host/setting.h"
#include "support/fake_adapters.h"
#include "support/fake_host.h"
#include "support/fake_profile.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace idmint {
namespace {

using test::fake_adapter;
using test::fake_profile;

const fake_adapter ethernet = {"Intel(R) Ethernet Connection",
                               {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};

std::string text(const narrow_string& s) {
  return std::string(s.data(), s.size());
}

class PeerIdGenerator : public ::testing::Test {
 protected:
  void SetUp() override { fakes.adapters.adapters = {ethernet}; }
  void TearDown() override { release_peer_id_generator(); }
  int compositions() const { return fakes.adapters.calls; }

  test::identity_fakes fakes;
};

TEST_F(PeerIdGenerator, WorkedExampleFromAdapterCodeAndRelease) {
  fake_profile profile{std::string("K3X")};
  peer_id_generator* generator = get_peer_id_generator();
  ASSERT_NE(generator, nullptr);
  generator->set_release_id(200);
  EXPECT_EQ(text(generator->compose_peer_id()), "5E4D3C2B1A00K3XA");
}

TEST_F(PeerIdGenerator, IdentityBytesFallBackToVolumeThenToAllOnes) {
  fakes.adapters.adapters.clear();
  fake_profile profile{std::string("K3X")};
  fakes.volume.serial = 0x1234ABCD;
  EXPECT_EQ(text(get_peer_id_generator()->compose_peer_id()), "CDAB34122040K3X1");
  fakes.volume.result = FALSE;
  EXPECT_EQ(text(get_peer_id_generator()->compose_peer_id()), "FFFFFFFFFFFFK3X1");
}

TEST_F(PeerIdGenerator, ProductCodeOfAnotherLengthGivesAllZeros) {
  for (const char* code : {"AB", "AB12", ""}) {
    SCOPED_TRACE(code);
    fake_profile profile{std::string(code)};
    const std::string id = text(get_peer_id_generator()->compose_peer_id());
    // An empty stored value reads as the placeholder, which has three characters.
    EXPECT_EQ(id, *code == '\0' ? "5E4D3C2B1A00KLM1" : "0000000000000000");
  }
}

DWORD WINAPI folder_attributes(LPCSTR) {
  return FILE_ATTRIBUTE_DIRECTORY;
}

// With platform calls that take no storage, a composition as GetPeerId makes
// it takes none either, from each source of the identity bytes.
TEST_F(PeerIdGenerator, CompositionIntoItsBufferTakesNoStorage) {
  fake_profile profile{std::string("K3X")};
  const test::scoped_syscall folders(&platform::syscall_table::GetFileAttributesA,
                                     &folder_attributes);
  const peer_id_generator_ref generator = acquire_peer_id_generator();
  ASSERT_TRUE(generator);
  fakes.volume.serial = 0x1234ABCD;
  struct row {
    bool adapter, volume;
    const char* expected;
  };
  const row rows[] = {{true, true, "5E4D3C2B1A00K3XA"},
                      {false, true, "CDAB34122040K3XA"},
                      {false, false, "FFFFFFFFFFFFK3XA"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.expected);
    if (!r.adapter) fakes.adapters.adapters.clear();
    fakes.volume.result = r.volume ? TRUE : FALSE;
    peer_id_text peer_id{};
    oom_chunk_stats before{}, after{};
    oom_chunk_get_stats(&before);
    ASSERT_TRUE(compose_peer_id_with_release(200, peer_id));
    oom_chunk_get_stats(&after);
    EXPECT_EQ(after.allocations - before.allocations, 0u);
    EXPECT_EQ(std::string(peer_id.data(), peer_id.size()), r.expected);
  }
}

TEST_F(PeerIdGenerator, ReleaseCharacterCountsSignificantBits) {
  struct row {
    std::uint32_t release;
    char expected;
  };
  const row rows[] = {
      {0, '1'},           {1, '2'},      {2, '3'},       {3, '3'},          {4, '4'},
      {8, '5'},           {16, '6'},     {31, '6'},      {32, '8'},         {63, '8'},
      {64, '9'},          {127, '9'},    {128, 'A'},     {200, 'A'},        {255, 'A'},
      {256, 'B'},         {0x8000, 'I'}, {0x10000, 'J'}, {0x40000000, 'X'}, {0x80000000u, 'Y'},
      {0xFFFFFFFFu, 'Y'},
  };
  fake_profile profile{std::string("K3X")};
  peer_id_generator* generator = get_peer_id_generator();
  for (const row& r : rows) {
    generator->set_release_id(r.release);
    const narrow_string symbol = generator->release_char();
    ASSERT_EQ(symbol.size(), 1u);
    EXPECT_EQ(symbol[0], r.expected) << "release " << r.release;
  }
}

TEST_F(PeerIdGenerator, StoredReleaseNumberIsUsedByOneCompositionOnly) {
  fake_profile profile{std::string("K3X")};
  peer_id_generator* generator = get_peer_id_generator();
  generator->set_release_id(200);
  EXPECT_EQ(generator->compose_peer_id().back(), 'A');
  EXPECT_EQ(generator->compose_peer_id().back(), '1');
}

TEST_F(PeerIdGenerator, ComposingAfreshLeavesTheCachedIdentifier) {
  fake_profile profile{std::string("K3X")};
  peer_id_generator* generator = get_peer_id_generator();
  EXPECT_EQ(compositions(), 1) << "the constructor composes once";
  generator->set_release_id(0xFFFFFFFFu);
  EXPECT_EQ(text(generator->compose_peer_id()), "5E4D3C2B1A00K3XY");
  EXPECT_EQ(compositions(), 2);
  EXPECT_EQ(text(generator->cached_peer_id()), "5E4D3C2B1A00K3X1");
}

TEST_F(PeerIdGenerator, ReleaseThenGetCreatesAndComposesAgain) {
  fake_profile profile{std::string("K3X")};
  const std::string first = text(get_peer_id_generator()->cached_peer_id());
  release_peer_id_generator();
  EXPECT_EQ(g_peer_id_generator.load(), nullptr);
  const std::string second = text(get_peer_id_generator()->cached_peer_id());
  EXPECT_EQ(compositions(), 2);
  EXPECT_EQ(first, second);
}

TEST_F(PeerIdGenerator, ConcurrentFirstCallersShareOneGenerator) {
  fake_profile profile{std::string("K3X")};
  constexpr int thread_count = 16;
  std::atomic<int> ready{0};
  std::vector<peer_id_generator*> seen(thread_count, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < thread_count) std::this_thread::yield();
      seen[i] = get_peer_id_generator();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(compositions(), 1) << "exactly one generator composed";
  for (int i = 0; i < thread_count; ++i) EXPECT_EQ(seen[i], seen[0]) << "thread " << i;
}

TEST_F(PeerIdGenerator, HeldReferenceOutlivesARelease) {
  fake_profile profile{std::string("K3X")};
  peer_id_generator_ref held = acquire_peer_id_generator();
  ASSERT_TRUE(held);
  release_peer_id_generator();
  // The sanitizers report a use after free here if the release destroyed it.
  EXPECT_EQ(text(held->cached_peer_id_text()), "5E4D3C2B1A00K3X1");
  EXPECT_NE(get_peer_id_generator(), held.get());
}

// The host's release number applies when none was stored, and a failed read
// counts as no release number.
TEST_F(PeerIdGenerator, ReleaseNumberComesFromTheHostWhenNoneIsStored) {
  fake_profile profile{std::string("K3X")};
  struct row {
    HRESULT result;
    LONG value;
    char expected;
  };
  const row rows[] = {{S_OK, 200, 'A'}, {S_OK, 0, '1'}, {E_FAIL, 200, '1'}, {S_OK, -1, 'Y'}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "host value " << r.value << " result " << r.result);
    test::fake_setting host;
    host.script.result = r.result;
    host.script.value = r.value;
    create_setting(&host);
    peer_id_generator* generator = get_peer_id_generator();
    EXPECT_EQ(generator->cached_peer_id().back(), r.expected);
    generator->set_release_id(1);
    EXPECT_EQ(generator->compose_peer_id().back(), '2') << "a stored number wins";
    release_peer_id_generator();
    release_setting();
    EXPECT_EQ(host.refs, 1u);
  }
}

DWORD WINAPI throwing_enumeration(PIP_ADAPTER_INFO, PULONG) {
  throw std::runtime_error("enumeration failed");
}

TEST_F(PeerIdGenerator, ThrowingConstructorLeavesNoGeneratorAndNoLockHeld) {
  fake_profile profile{std::string("K3X")};
  {
    test::scoped_syscall throwing(&platform::syscall_table::GetAdaptersInfo, &throwing_enumeration);
    EXPECT_THROW(get_peer_id_generator(), std::runtime_error);
  }
  EXPECT_EQ(g_peer_id_generator.load(), nullptr);
  peer_id_generator* from_other_thread = nullptr;
  std::thread([&] { from_other_thread = get_peer_id_generator(); }).join();
  EXPECT_NE(from_other_thread, nullptr);
}

}  // namespace
}  // namespace idmint
