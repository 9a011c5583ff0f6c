#include "identity/address_selection.h"

#include "host/stat_data.h"
#include "platform/syscalls.h"
#include "support/fake_adapters.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace idmint {
namespace {

using test::adapter_list_fake;
using test::address;
using test::fake_adapter;
using test::fake_get_adapters_info;
using test::fake_get_volume_information;
using test::g_adapters;
using test::g_volume;
using test::volume_fake;

std::string text_of(const tagSTRING_ITEM& item) {
  return item.length == 0 ? std::string() : std::string(item.text, item.length);
}

// A host that answers "filter_peerid" reads from a table and counts every call.
class counting_stat_data : public IHostStatData {
 public:
  bool has_size = false;
  LONG size = 0;
  std::map<std::string, std::string> strings;
  int int_reads = 0;
  std::vector<std::string> string_keys;
  LONG refs = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IHostStatData)) {
      *object = static_cast<IHostStatData*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                   LONG* value) override {
    ++int_reads;
    if (!has_size || text_of(section) != "filter_peerid" || text_of(key) != "filter_size") {
      return E_FAIL;
    }
    *value = size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                      IStringSetter* receiver) override {
    string_keys.push_back(text_of(key));
    const auto found = strings.find(text_of(key));
    if (text_of(section) != "filter_peerid" || found == strings.end()) return E_FAIL;
    return receiver->SetString(static_cast<ULONG>(found->second.size()), found->second.c_str());
  }
};

std::string hex_of(const narrow_string& bytes) {
  std::string text;
  char digits[3];
  for (char c : bytes) {
    std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

std::string hex_of(const address& bytes) {
  return hex_of(narrow_string(bytes.begin(), bytes.end()));
}

// What the selection gives for an adapter with these bytes: the bytes reversed.
std::string selected(const address& bytes) {
  return hex_of(narrow_string(bytes.rbegin(), bytes.rend()));
}

module_vector<narrow_string> patterns_of(std::initializer_list<const char*> texts) {
  module_vector<narrow_string> patterns;
  for (const char* text : texts) patterns.emplace_back(text);
  return patterns;
}

const address ethernet = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const address zeros = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const address good = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

class AddressSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    g_adapters = &adapters;
    g_volume = &volume;
    platform::syscalls().GetAdaptersInfo = fake_get_adapters_info;
    platform::syscalls().GetVolumeInformationA = fake_get_volume_information;
  }
  void TearDown() override {
    release_stat_data();
    EXPECT_EQ(host.refs, 0) << "the reader keeps no reference after its release";
    platform::restore_syscalls();
    g_adapters = nullptr;
    g_volume = nullptr;
  }
  void attach_host() { create_stat_data(&host); }
  void list(std::vector<fake_adapter> list) { adapters.adapters = std::move(list); }

  // The selected bytes as hex text, "-" when the selection fails.
  std::string select() {
    narrow_string bytes("stale");
    if (!read_adapter_address(bytes)) {
      EXPECT_TRUE(bytes.empty()) << "a failed selection leaves no bytes";
      return "-";
    }
    EXPECT_EQ(bytes.size(), 6u);
    return hex_of(bytes);
  }

  adapter_list_fake adapters;
  volume_fake volume;
  counting_stat_data host;
};

TEST_F(AddressSelection, DialUpAdapterBeforeEthernetIsSkippedAndAddressComesReversed) {
  list({{"WAN Miniport (PPP)", {0x44, 0x45, 0x53, 0x54, 0x00, 0x00}},
        {"Intel(R) Ethernet Connection", ethernet}});
  EXPECT_EQ(select(), "5E4D3C2B1A00");
  EXPECT_EQ(adapters.calls, 1);
  EXPECT_EQ(adapters.size_given, 7776u);
  EXPECT_TRUE(adapters.aligned) << "the buffer is aligned for the platform's records";
}

TEST_F(AddressSelection, BuiltInListRejectsEachEntryAndAcceptsNearMisses) {
  struct row {
    const char* name;
    address bytes;
    bool rejected;
  };
  const row rows[] = {
      {"entry 1 DEST", {0x44, 0x45, 0x53, 0x54, 0x00, 0x00}, true},
      {"entry 1 any tail", {0x44, 0x45, 0x53, 0x54, 0xAB, 0xCD}, true},
      {"entry 2", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"entry 3", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
      {"entry 4", {0x00, 0x50, 0x56, 0xC0, 0x00, 0x08}, true},
      {"entry 5", {0x00, 0xE0, 0x06, 0x09, 0x55, 0x66}, true},
      {"entry 6", {0x02, 0x00, 0x4C, 0x4F, 0x4F, 0x50}, true},
      {"entry 7", {0x02, 0x50, 0xF2, 0x3D, 0x00, 0x01}, true},
      {"entry 8", {0x06, 0x00, 0xAF, 0x09, 0x0C, 0x00}, true},
      {"near 1", {0x44, 0x45, 0x53, 0x55, 0x00, 0x00}, false},
      {"near 2", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, false},
      {"near 3", {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, false},
      {"near 4", {0x00, 0x50, 0x56, 0xC1, 0x00, 0x08}, false},
      {"near 5", {0x00, 0xE0, 0x06, 0x09, 0x55, 0x67}, false},
      {"near 6", {0x02, 0x00, 0x4C, 0x4F, 0x4F, 0x51}, false},
      {"near 7", {0x03, 0x50, 0xF2, 0x3D, 0x00, 0x01}, false},
      {"near 8", {0x06, 0x00, 0xAF, 0x09, 0x0C, 0x01}, false},
      {"ordinary", ethernet, false},
  };
  const module_vector<narrow_string> none;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(is_filtered_address(r.bytes.data(), none), r.rejected);
    list({{"Ethernet", r.bytes}, {"Ethernet", good}});
    EXPECT_EQ(select(), r.rejected ? selected(good) : selected(r.bytes));
  }
}

TEST_F(AddressSelection, DescriptionWordsSkipOnlyWhenSpelledExactly) {
  struct row {
    const char* description;
    bool skipped;
  };
  const row rows[] = {
      {"WAN Miniport (PPP)", true},
      {"VMare Bridge", true},
      {"Hyper-V Virtual Ethernet Adapter", true},
      {"SLIP line 1", true},
      {"P.P.P link", true},
      {"xxPPPxx", true},
      {"vmware virtual ethernet adapter", false},
      {"VMware Network Adapter", false},
      {"ppp slip p.p.p virtual", false},
      {"PP P", false},
      {"Virtua", false},
      {"", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.description);
    list({{r.description, ethernet}, {"Ethernet", good}});
    EXPECT_EQ(select(), r.skipped ? selected(good) : selected(ethernet));
  }
}

// The description field read as the system leaves it: a word anywhere in
// it counts, across any run of sixteen characters and up to the field's last
// byte with no zero after it; one cut by the field's end or by a zero, or
// lying after the zero, does not.
TEST(AdapterJudging, DescriptionWordsCountAnywhereBeforeTheEndOfTheText) {
  constexpr int size = static_cast<int>(sizeof(IP_ADAPTER_INFO{}.Description));
  constexpr int unterminated = -1;
  struct row {
    const char* word;
    int at;    // from the field's start; below 0 from its end
    int zero;  // where the text ends, or unterminated
    bool skipped;
  };
  const row rows[] = {
      {"PPP", 0, unterminated, true},
      {"PPP", 13, unterminated, true},
      {"P.P.P", 14, unterminated, true},
      {"Virtual", 15, unterminated, true},
      {"SLIP", 16, unterminated, true},
      {"VMare", 31, 36, true},
      {"SLIP", 32, unterminated, true},
      {"PPP", 47, 50, true},
      {"PPP", 100, 103, true},
      {"PPP", -3, unterminated, true},
      {"Virtual", -7, unterminated, true},
      {"Virtual", -6, unterminated, false},
      {"PPP", -2, unterminated, false},
      {"SLIP", 20, 23, false},
      {"VMare", 40, 10, false},
      {"PPP", 1, 0, false},
      {"", 0, unterminated, false},
  };
  for (const row& r : rows) {
    const int at = r.at < 0 ? size + r.at : r.at;
    SCOPED_TRACE(std::string(r.word) + " at " + std::to_string(at) + ", zero at " +
                 std::to_string(r.zero));
    IP_ADAPTER_INFO record{};
    std::memset(record.Description, 'x', sizeof(record.Description));
    const std::size_t fits = std::min(std::strlen(r.word), static_cast<std::size_t>(size - at));
    std::memcpy(record.Description + at, r.word, fits);
    if (r.zero != unterminated) record.Description[r.zero] = '\0';
    std::memcpy(record.Address, good.data(), good.size());
    EXPECT_EQ(judge_adapter(record, {}),
              r.skipped ? adapter_verdict::skipped_for_description : adapter_verdict::accepted);
  }
}

TEST_F(AddressSelection, PatternsMatchUppercaseDigitsAndTheWildcardN) {
  struct row {
    const char* pattern;
    address bytes;
    bool rejected;
  };
  const row rows[] = {
      {"00E04CNNNNNN", {0x00, 0xE0, 0x4C, 0x12, 0x34, 0x56}, true},
      {"00E04CNNNNNN", {0x00, 0xE0, 0x4C, 0x00, 0x00, 0x00}, true},
      {"00E04CNNNNNN", {0x00, 0xE0, 0x4D, 0x12, 0x34, 0x56}, false},
      {"00E04CNNNNNN", {0x10, 0xE0, 0x4C, 0x12, 0x34, 0x56}, false},
      {"00E04CNNNNNN", zeros, false},
      {"00E04CNNNNNN", {0x00, 0x50, 0x56, 0xC0, 0x00, 0x08}, false},
      {"NNNNNNNNNNNN", good, true},
      {"001A2B3C4D5E", ethernet, true},
      {"001A2B3C4D5F", ethernet, false},
      {"NNNNNNNNNN5E", ethernet, true},
      {"001a2b3c4d5e", ethernet, false},
      {"00e04cnnnnnn", {0x00, 0xE0, 0x4C, 0x12, 0x34, 0x56}, false},
      {"0000000000nn", zeros, false},
      {"00000000000", zeros, false},
      {"0000000000000", zeros, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.pattern) + " on " + hex_of(r.bytes));
    EXPECT_EQ(is_filtered_address(r.bytes.data(), patterns_of({r.pattern})), r.rejected);
  }
}

TEST_F(AddressSelection, AnyMatchingPatternRejects) {
  const auto patterns = patterns_of({"FFFFFFFFFFFF", "001A2BNNNNNN", "NNNNNNNNNN55"});
  EXPECT_TRUE(is_filtered_address(ethernet.data(), patterns));
  EXPECT_TRUE(is_filtered_address(good.data(), patterns));
  EXPECT_FALSE(is_filtered_address(zeros.data(), patterns));
}

TEST_F(AddressSelection, HostPatternReplacesTheBuiltInList) {
  host.has_size = true;
  host.size = 1;
  host.strings["filter0"] = "00E04CNNNNNN";
  attach_host();
  list({{"Realtek PCIe", {0x00, 0xE0, 0x4C, 0x68, 0x01, 0x02}}, {"Null adapter", zeros}});
  EXPECT_EQ(select(), "000000000000");
  EXPECT_EQ(host.int_reads, 1);
  EXPECT_EQ(host.string_keys, std::vector<std::string>({"filter0"}));
}

TEST_F(AddressSelection, PatternsOfWrongLengthOrFailedReadsAreIgnored) {
  host.has_size = true;
  host.size = 3;
  host.strings["filter0"] = "00E04CNNNNN";    // 11
  host.strings["filter1"] = "00E04CNNNNNNN";  // 13; filter2 is not there
  attach_host();
  list({{"Null adapter", zeros}, {"Realtek PCIe", {0x00, 0xE0, 0x4C, 0x11, 0x22, 0x33}}});
  EXPECT_EQ(select(), "3322114CE000") << "the built-in list still applies";
  EXPECT_EQ(host.string_keys, std::vector<std::string>({"filter0", "filter1", "filter2"}));
}

TEST_F(AddressSelection, CountBelowOneOrFailedCountReadsNoPatterns) {
  struct row {
    const char* name;
    bool has_size;
    LONG size;
  };
  const row rows[] = {
      {"zero", true, 0},
      {"minus one", true, -1},
      {"most negative", true, INT32_MIN},
      {"failed read", false, 5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    host.has_size = r.has_size;
    host.size = r.size;
    host.strings["filter0"] = "NNNNNNNNNNNN";
    host.int_reads = 0;
    host.string_keys.clear();
    attach_host();
    list({{"Null adapter", zeros}, {"Ethernet", good}});
    EXPECT_EQ(select(), selected(good)) << "the built-in list applies";
    EXPECT_EQ(host.int_reads, 1);
    EXPECT_TRUE(host.string_keys.empty());
    release_stat_data();
  }
}

TEST_F(AddressSelection, WithoutHostNothingIsReadAndTheBuiltInListApplies) {
  host.has_size = true;
  host.size = 1;
  host.strings["filter0"] = "NNNNNNNNNNNN";
  attach_host();
  release_stat_data();
  ASSERT_EQ(g_stat_data, nullptr);
  list({{"Null adapter", zeros}, {"Ethernet", good}});
  EXPECT_EQ(select(), selected(good));
  EXPECT_EQ(host.int_reads, 0);
  EXPECT_TRUE(host.string_keys.empty());
}

TEST_F(AddressSelection, OnlyTheFirstElevenRecordsAreExamined) {
  struct row {
    std::size_t rejected_first;
    std::string expected;
  };
  const row rows[] = {
      {0, selected(good)},
      {10, selected(good)},
      {11, "-"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("rejected first " + std::to_string(r.rejected_first));
    std::vector<fake_adapter> all(r.rejected_first, fake_adapter{"Null adapter", zeros});
    all.push_back({"Ethernet", good});
    list(all);
    EXPECT_EQ(select(), r.expected);
  }
}

TEST_F(AddressSelection, FailedEnumerationSelectsNothing) {
  struct row {
    const char* name;
    std::size_t count;
    DWORD result;
  };
  const row rows[] = {
      {"thirteen records overflow", 13, ERROR_SUCCESS},
      {"no adapters", 0, ERROR_SUCCESS},
      {"not supported", 1, ERROR_NOT_SUPPORTED},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    adapters.calls = 0;
    adapters.result = r.result;
    list(std::vector<fake_adapter>(r.count, fake_adapter{"Ethernet", good}));
    EXPECT_EQ(select(), "-");
    EXPECT_EQ(adapters.calls, 1) << "no second attempt";
  }
}

TEST_F(AddressSelection, AllRejectedSelectsNothing) {
  list({{"WAN Miniport (PPP)", good}, {"Null adapter", zeros}});
  EXPECT_EQ(select(), "-");
}

TEST_F(AddressSelection, VolumeSerialGivesItsBytesLowFirstThenTwoFixedOnes) {
  volume.serial = 0x1234ABCD;
  narrow_string bytes("stale");
  ASSERT_TRUE(volume_serial_address(bytes));
  EXPECT_EQ(hex_of(bytes), "CDAB34122040");
  EXPECT_EQ(volume.calls, 1);
  EXPECT_EQ(volume.root, "c:\\");
  EXPECT_TRUE(volume.name_given);
  EXPECT_EQ(volume.name_size, 100u);
  EXPECT_TRUE(volume.serial_given);
  EXPECT_TRUE(volume.others_null);
}

TEST_F(AddressSelection, FailedVolumeQueryGivesNoBytes) {
  volume.result = FALSE;
  narrow_string bytes("stale");
  EXPECT_FALSE(volume_serial_address(bytes));
  EXPECT_TRUE(bytes.empty());
}

// The platform's own services: the result depends on the machine, but a
// success always holds six bytes and the volume serial does not change.
TEST(AddressSelectionOnThisMachine, RealAdapterListAndVolumeSerial) {
  platform::restore_syscalls();
  narrow_string bytes("stale");
  if (read_adapter_address(bytes)) {
    EXPECT_EQ(bytes.size(), 6u);
  } else {
    EXPECT_TRUE(bytes.empty());
  }
  narrow_string first, second;
  const bool got = volume_serial_address(first);
  EXPECT_EQ(volume_serial_address(second), got);
  EXPECT_EQ(first, second);
  if (got) {
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first.substr(4), narrow_string("\x20\x40"));
  }
}

}  // namespace
}  // namespace idmint
