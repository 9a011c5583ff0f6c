// The COM classes compiled into the test, so that the seam shows every
// critical section they enter. The generator's lock is recursive, but no path
// may rely on that: each way in takes it once.
#include "com/ct_peer_id.h"
#include "com/download_lib_plugin.h"
#include "com/fake_host.h"
#include "identity/peer_id_generator.h"
#include "support/fake_adapters.h"
#include "support/fake_profile.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace idmint::test {
namespace {

// How deep each critical section has been entered on this (the only) thread.
std::map<LPCRITICAL_SECTION, int> g_depths;
int g_deepest = 0;
platform::syscall_table g_real;

void WINAPI entering(LPCRITICAL_SECTION section) {
  g_real.EnterCriticalSection(section);
  g_deepest = std::max(g_deepest, ++g_depths[section]);
}

void WINAPI leaving(LPCRITICAL_SECTION section) {
  --g_depths[section];
  g_real.LeaveCriticalSection(section);
}

class peer_id_lock_test : public ::testing::Test {
 protected:
  void SetUp() override {
    g_real = platform::syscalls();
    fakes.adapters.adapters = {{"Intel(R) Ethernet Connection", {0, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}};
    host.setting.values.set("env", "product_release_id", "200");
  }
  void TearDown() override { release_peer_id_generator(); }

  // The deepest nesting of any critical section while step runs.
  int deepest_while(const std::function<void()>& step) {
    scoped_syscall enter(&platform::syscall_table::EnterCriticalSection, &entering);
    scoped_syscall leave(&platform::syscall_table::LeaveCriticalSection, &leaving);
    g_deepest = 0;
    step();
    return g_deepest;
  }

  identity_fakes fakes;
  fake_profile profile{std::string("K3X")};
  fake_host host;
  fake_receiver receiver;
};

TEST_F(peer_id_lock_test, each_path_takes_the_generator_lock_once) {
  void* out = nullptr;
  ASSERT_EQ(create_ct_peer_id(nullptr, IID_ICtPeerId, &out), S_OK);
  auto* query = static_cast<ICtPeerId*>(out);
  ASSERT_EQ(create_download_lib_plugin(nullptr, IID_IDownloadLibPlugin, &out), S_OK);
  auto* plugin = static_cast<IDownloadLibPlugin*>(out);
  ASSERT_EQ(plugin->QueryInterface(IID_IDownloadLibPeerId, &out), S_OK);
  auto* service = static_cast<IDownloadLibPeerId*>(out);

  BYTE buffer[16];
  ULONG length = sizeof buffer;
  // Depth 0: the step needs no lock at all.
  const struct {
    const char* name;
    int depth;
    std::function<void()> step;
  } rows[] = {
      {"query object, creating the generator", 1,
       [&] { EXPECT_EQ(query->GetPeerId(200, buffer, &length), S_OK); }},
      {"query object, generator present", 1,
       [&] { EXPECT_EQ(query->GetPeerId(200, buffer, &length), S_OK); }},
      {"plug-in detach", 1, [&] { EXPECT_EQ(plugin->Uninitialize(), S_OK); }},
      {"plug-in attach, creating the generator", 1,
       [&] { EXPECT_EQ(plugin->Initialize(&host), S_OK); }},
      {"plug-in service, generator pinned", 0,
       [&] { EXPECT_EQ(service->GetPeerId(&receiver), S_OK); }},
      {"query object beside the plug-in", 1,
       [&] { EXPECT_EQ(query->GetPeerId(0, buffer, &length), S_OK); }},
      {"plug-in detach again", 1, [&] { EXPECT_EQ(plugin->Uninitialize(), S_OK); }},
      {"plug-in service, creating the generator", 1,
       [&] { EXPECT_EQ(service->GetPeerId(&receiver), S_OK); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(deepest_while(row.step), row.depth);
  }
  EXPECT_EQ(receiver.last, std::string("5E4D3C2B1A00K3X1")) << "created without host readers";
  service->Release();
  EXPECT_EQ(plugin->Release(), 0u);
  EXPECT_EQ(query->Release(), 0u);
  EXPECT_EQ(host.refs(), 1);
}

}  // namespace
}  // namespace idmint::test
