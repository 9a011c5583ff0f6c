#include "identity/address_selection.h"

#include "host/stat_data.h"
#include "identity/peer_id_generator.h"
#include "platform/syscalls.h"
#include "text/numbers/decimal_text.h"
#include "text/numbers/hex_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace idmint {
namespace {

static_assert(adapter_buffer_records * sizeof(IP_ADAPTER_INFO) <= adapter_buffer_size,
              "the adapter buffer must hold twelve platform records");

constexpr std::size_t address_size = 6;

// Dial-up and virtual adapters, by words of their description; case matters.
constexpr std::string_view skipped_description_words[] = {"PPP", "VMare", "Virtual", "SLIP",
                                                          "P.P.P"};

struct bogus_address {
  std::size_t compared;  // leading bytes that must match
  BYTE value[address_size];
};

// Addresses that name no real adapter: placeholders of dial-up drivers,
// virtual machine hosts, loopback drivers and broadcast fillers.
constexpr bogus_address bogus_addresses[] = {
    {4, {0x44, 0x45, 0x53, 0x54}},
    {6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {6, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {4, {0x00, 0x50, 0x56, 0xC0}},
    {6, {0x00, 0xE0, 0x06, 0x09, 0x55, 0x66}},
    {6, {0x02, 0x00, 0x4C, 0x4F, 0x4F, 0x50}},
    {6, {0x02, 0x50, 0xF2, 0x3D, 0x00, 0x01}},
    {6, {0x06, 0x00, 0xAF, 0x09, 0x0C, 0x00}},
};

bool is_bogus_address(const BYTE* address) {
  return std::any_of(std::begin(bogus_addresses), std::end(bogus_addresses),
                     [address](const bogus_address& entry) {
                       return address[0] == entry.value[0] &&
                              std::memcmp(address, entry.value, entry.compared) == 0;
                     });
}

bool pattern_matches(const narrow_string& pattern, const narrow_string& address_text) {
  if (pattern.size() != address_pattern_length) return false;
  for (std::size_t i = 0; i < address_pattern_length; ++i) {
    if (pattern[i] != 'N' && pattern[i] != address_text[i]) return false;
  }
  return true;
}

// The first letters of the skipped words: a description costs one memchr for
// each, and a word is compared only where its letter occurs.
constexpr std::string_view word_starts = "PVS";

constexpr bool every_word_starts_listed() {
  for (std::string_view word : skipped_description_words) {
    if (word_starts.find(word[0]) == std::string_view::npos) return false;
  }
  return true;
}
static_assert(every_word_starts_listed(), "a skipped word's first letter is missing");

// The description field is read only up to its own end, terminated or not.
bool has_skipped_description(const IP_ADAPTER_INFO& adapter) {
  const char* const begin = adapter.Description;
  const void* zero = std::memchr(begin, '\0', sizeof(adapter.Description));
  const std::size_t length = zero != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin)
                                 : sizeof(adapter.Description);
  const std::string_view description(begin, length);
  for (char letter : word_starts) {
    for (const void* found = std::memchr(begin, letter, length); found != nullptr;) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
      const std::string_view rest = description.substr(at);
      for (std::string_view word : skipped_description_words) {
        if (word[0] == letter && rest.compare(0, word.size(), word) == 0) return true;
      }
      found = std::memchr(begin + at + 1, letter, length - at - 1);
    }
  }
  return false;
}

}  // namespace

namespace {

counted_ref<stat_data> shared_filters() {
  lock_guard guard(g_peer_id_lock);
  return counted_ref<stat_data>::share(g_stat_data);
}

}  // namespace

module_vector<narrow_string> read_address_patterns() {
  return read_address_patterns(shared_filters().get());
}

module_vector<narrow_string> read_address_patterns(const stat_data* filters) {
  module_vector<narrow_string> patterns;
  if (filters == nullptr) return patterns;
  const narrow_string section("filter_peerid");
  const std::int32_t count = filters->read_int(section, narrow_string("filter_size"));
  // The host's count is signed; one below 1 means no patterns rather than a
  // walk over four billion keys.
  if (count < 1) return patterns;
  const narrow_string no_text;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
    narrow_string key("filter");
    key += number_to_string(i);
    narrow_string text = filters->read_string(section, key, no_text);
    if (text.size() == address_pattern_length) patterns.push_back(std::move(text));
  }
  return patterns;
}

adapter_verdict judge_adapter(const IP_ADAPTER_INFO& adapter,
                              const module_vector<narrow_string>& patterns) {
  if (has_skipped_description(adapter)) return adapter_verdict::skipped_for_description;
  if (!is_filtered_address(adapter.Address, patterns)) return adapter_verdict::accepted;
  return patterns.empty() ? adapter_verdict::skipped_by_builtin_list
                          : adapter_verdict::skipped_by_pattern;
}

bool is_filtered_address(const BYTE* address, const module_vector<narrow_string>& patterns) {
  if (patterns.empty()) return is_bogus_address(address);
  narrow_string address_text;
  for (std::size_t i = 0; i < address_size; ++i) address_text += byte_to_hex(address[i]);
  return std::any_of(patterns.begin(), patterns.end(), [&](const narrow_string& pattern) {
    return pattern_matches(pattern, address_text);
  });
}

bool read_adapter_address(narrow_string& bytes) {
  return read_adapter_address(bytes, shared_filters().get());
}

namespace {

void assign(narrow_string& to, const identity_bytes& bytes) {
  to.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

bool read_adapter_address(narrow_string& bytes, const stat_data* filters) {
  bytes.clear();
  identity_bytes found;
  if (!read_adapter_address(found, filters)) return false;
  assign(bytes, found);
  return true;
}

bool volume_serial_address(narrow_string& bytes) {
  bytes.clear();
  identity_bytes found;
  if (!volume_serial_address(found)) return false;
  assign(bytes, found);
  return true;
}

bool read_adapter_address(identity_bytes& bytes, const stat_data* filters) {
  const module_vector<narrow_string> patterns = read_address_patterns(filters);

  alignas(IP_ADAPTER_INFO) unsigned char buffer[adapter_buffer_size];
  auto* const first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer);
  ULONG size = adapter_buffer_size;
  if (platform::syscalls().GetAdaptersInfo(first, &size) != ERROR_SUCCESS) return false;

  std::size_t examined = 0;
  for (const IP_ADAPTER_INFO* adapter = first;
       adapter != nullptr && examined < adapter_records_examined;
       adapter = adapter->Next, ++examined) {
    if (judge_adapter(*adapter, patterns) != adapter_verdict::accepted) continue;
    for (std::size_t i = 0; i < address_size; ++i) {
      bytes[i] = adapter->Address[address_size - 1 - i];
    }
    return true;
  }
  return false;
}

bool volume_serial_address(identity_bytes& bytes) {
  char volume_name[100];
  DWORD serial = 0;
  if (!platform::syscalls().GetVolumeInformationA("c:\\", volume_name, sizeof(volume_name), &serial,
                                                  nullptr, nullptr, nullptr, 0)) {
    return false;
  }
  bytes = {static_cast<BYTE>(serial & 0xFFu),
           static_cast<BYTE>((serial >> 8) & 0xFFu),
           static_cast<BYTE>((serial >> 16) & 0xFFu),
           static_cast<BYTE>((serial >> 24) & 0xFFu),
           0x20,
           0x40};
  return true;
}

}  // namespace idmint
