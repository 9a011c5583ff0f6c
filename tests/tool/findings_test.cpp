// The findings of a weak identity, from what a composition reports; the
// same cases on both targets.
#include "findings.h"
#include "identity/peer_id_generator.h"
#include "report.h"
#include "support/fake_adapters.h"
#include "support/fake_profile.h"
#include "support/temp_folder.h"
#include "tool/machine_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idmint::cli {
namespace {

std::vector<std::string> names(const std::vector<finding>& findings) {
  std::vector<std::string> out;
  for (const finding& f : findings) out.emplace_back(f.name);
  return out;
}

// An empty tree: no counter, no machine-id; so only the portable findings.
class Findings : public ::testing::Test {
 protected:
  void SetUp() override { test::read_machine_files_below(machine.text()); }
  void TearDown() override { platform::restore_syscalls(); }
  test::temp_folder machine{"idmint-machine"};
};

TEST_F(Findings, EachHoldsForItsCaseOnly) {
  struct row {
    const char* name;
    const char* source;
    const char* bytes;  // identity bytes: an adapter's address reversed
    const char* code;
    std::vector<std::string> expected;
    bool strict;
  };
  const row rows[] = {
      {"universal unicast address, stored code", "adapter", "5E4D3C2B1A00", "K3X", {}, false},
      {"locally administered",
       "adapter",
       "01000000FC02",
       "K3X",
       {"locally_administered_address"},
       true},
      {"group address", "adapter", "0100005E0001", "K3X", {"group_address"}, true},
      {"both bits",
       "adapter",
       "0100005E0003",
       "K3X",
       {"locally_administered_address", "group_address"},
       true},
      // The bits are judged on the first byte on the wire, not the first shown.
      {"bits in the last byte on the wire do not count",
       "adapter",
       "03000000001C",
       "K3X",
       {},
       false},
      {"volume serial", "volume", "CDAB34122040", "K3X", {"volume_serial_fallback"}, true},
      {"all zero", "adapter", "000000000000", "K3X", {"identity_bytes_all_zero"}, true},
      {"all 0xFF", "none", "FFFFFFFFFFFF", "K3X", {"identity_bytes_all_ff"}, true},
      {"one byte short of all 0xFF", "adapter", "FFFFFFFFFF00", "K3X", {}, false},
      {"default code", "adapter", "5E4D3C2B1A00", "KLM", {"default_product_code"}, true},
      {"a code in lowercase is no default", "adapter", "5E4D3C2B1A00", "klm", {}, false},
      // Composed in the module: the source is unknown, the rest still shows.
      {"module: address bits not judged", "", "01000000FC02", "K3X", {}, false},
      {"module: default code", "", "01000000FC02", "KLM", {"default_product_code"}, true},
  };
  for (const auto& r : rows) {
    report rep;
    rep.identity_source = r.source;
    rep.identity_bytes = r.bytes;
    rep.product_code = r.code;
    const std::vector<finding> found = find_weaknesses(rep);
    EXPECT_EQ(names(found), r.expected) << r.name;
    EXPECT_EQ(any_strict(found), r.strict) << r.name;
    for (const finding& f : found) {
      EXPECT_NE(std::string(f.reason), "") << r.name;
      EXPECT_NE(std::string(f.remedy), "") << r.name;
    }
  }
}

// Through a real composition: the accepted adapter, the volume fallback.
TEST_F(Findings, ComposedIdentityIsJudgedByTheAcceptedAdapter) {
  test::identity_fakes fakes;
  test::fake_profile profile("K3X");
  struct row {
    const char* name;
    std::vector<test::fake_adapter> adapters;
    std::vector<std::string> expected;
  };
  const row rows[] = {
      {"a skipped local adapter before a universal one",
       {{"PPP adapter", {0x02, 0x00, 0x4C, 0x4F, 0x4F, 0x51}},
        {"eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}},
       {}},
      {"a cloud template's adapter",
       {{"eth0", {0x02, 0xFC, 0x00, 0x00, 0x00, 0x01}}},
       {"locally_administered_address"}},
      {"no adapter: the volume", {}, {"volume_serial_fallback"}},
  };
  fakes.volume.serial = 0x1234ABCD;
  for (const auto& r : rows) {
    fakes.adapters.adapters = r.adapters;
    report rep;
    ASSERT_TRUE(compose_with_report(0, false, rep)) << r.name;
    EXPECT_EQ(names(find_weaknesses(rep)), r.expected) << r.name;
  }
}

// Composed in the module (--module): the identifier's bytes are judged as
// this process's selection when they are the same ones, and only then.
TEST_F(Findings, ModuleBytesAreJudgedWhenThisProcessSelectsTheSame) {
  test::identity_fakes fakes;
  test::fake_profile profile("K3X");
  const std::vector<test::fake_adapter> template_adapter = {
      {"eth0", {0x02, 0xFC, 0x00, 0x00, 0x00, 0x01}}};
  struct row {
    const char* name;
    std::vector<test::fake_adapter> in_module;
    std::vector<test::fake_adapter> in_process;
    std::vector<std::string> expected;
  };
  const row rows[] = {
      {"a cloud template's adapter",
       template_adapter,
       template_adapter,
       {"locally_administered_address"}},
      {"no adapter: the volume", {}, {}, {"volume_serial_fallback"}},
      {"bytes this process does not select",
       template_adapter,
       {{"eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}},
       {}},
  };
  fakes.volume.serial = 0x1234ABCD;
  for (const auto& r : rows) {
    fakes.adapters.adapters = r.in_module;
    const std::string id = compose_peer_id_without_host(0).c_str();
    fakes.adapters.adapters = r.in_process;
    report rep;
    rep.code = code_state::unknown;
    report_from_peer_id(id, 0, rep);
    source_of_module_bytes(rep);
    EXPECT_EQ(names(find_weaknesses(rep)), r.expected) << r.name;
  }
}

}  // namespace
}  // namespace idmint::cli
