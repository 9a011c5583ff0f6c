#include "identity/address_selection.h"

#include "host/stat_data.h"
#include "identity/composition_step.h"
#include "identity/peer_id_generator.h"
#include "identity/shared_folders.h"
#include "platform/syscalls.h"
#include "text/numbers/decimal_text.h"
#include "text/numbers/hex_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// An address as one number, first byte lowest, and an entry as the value and
// mask of its compared bytes: an entry costs one masked comparison.
constexpr std::uint64_t address_number(const BYTE* bytes, std::size_t count) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < count; ++i) number |= std::uint64_t{bytes[i]} << (8 * i);
  return number;
}

struct bogus_number {
  std::uint64_t value, mask;
};

constexpr std::array<bogus_number, std::size(bogus_addresses)> make_bogus_numbers() {
  std::array<bogus_number, std::size(bogus_addresses)> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const bogus_address& entry = bogus_addresses[i];
    numbers[i].value = address_number(entry.value, entry.compared);
    numbers[i].mask = (std::uint64_t{1} << (8 * entry.compared)) - 1;
  }
  return numbers;
}

constexpr std::array<bogus_number, std::size(bogus_addresses)> bogus_numbers = make_bogus_numbers();

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "numbers stored lowest byte first");

// The same number from a platform record: two loads.
inline std::uint64_t address_number(const BYTE* address) {
  std::uint32_t low;
  std::uint16_t high;
  std::memcpy(&low, address, sizeof low);
  std::memcpy(&high, address + sizeof low, sizeof high);
  return low | std::uint64_t{high} << 32;
}
static_assert(sizeof(std::uint32_t) + sizeof(std::uint16_t) == address_size, "six bytes");

inline bool is_bogus_address(const BYTE* address) {
  const std::uint64_t number = address_number(address);
  return std::any_of(
      bogus_numbers.begin(), bogus_numbers.end(),
      [number](const bogus_number& entry) { return (number & entry.mask) == entry.value; });
}

bool pattern_matches(const narrow_string& pattern, const narrow_string& address_text) {
  if (pattern.size() != address_pattern_length) return false;
  for (std::size_t i = 0; i < address_pattern_length; ++i) {
    if (pattern[i] != 'N' && pattern[i] != address_text[i]) return false;
  }
  return true;
}

// The first letters of the skipped words. A description is scanned once for
// them and its end; a word is compared only where its letter occurs.
constexpr char word_starts[] = {'P', 'V', 'S'};
static_assert(sizeof word_starts == 3, "the scan compares three letters");

constexpr bool every_word_starts_listed() {
  for (std::string_view word : skipped_description_words) {
    bool listed = false;
    for (char letter : word_starts) listed = listed || word[0] == letter;
    if (!listed) return false;
  }
  return true;
}
static_assert(every_word_starts_listed(), "a skipped word's first letter is missing");

constexpr std::size_t description_size = sizeof(IP_ADAPTER_INFO::Description);

// Whether a skipped word starts at `at`. A word holds no zero, so one that
// matches lies wholly before the description's end.
bool skipped_word_at(const char* description, std::size_t at) {
  for (std::string_view word : skipped_description_words) {
    if (word[0] == description[at] && at + word.size() <= description_size &&
        std::memcmp(description + at, word.data(), word.size()) == 0) {
      return true;
    }
  }
  return false;
}

#if defined(__SSE2__)
// Sixteen characters a load, one mask of the word letters and zeros: in a
// description without those letters the first mark is its end. Most
// descriptions end within the first two loads, which are judged as one.
constexpr std::size_t block = 16;
static_assert(description_size >= 2 * block, "the description holds two whole blocks");

inline unsigned marks_at(const char* text) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i marks =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(word_starts[0])),
                                _mm_cmpeq_epi8(chars, _mm_set1_epi8(word_starts[1]))),
                   _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(word_starts[2])),
                                _mm_cmpeq_epi8(chars, _mm_setzero_si128())));
  return static_cast<unsigned>(_mm_movemask_epi8(marks));
}

inline bool has_skipped_description(const IP_ADAPTER_INFO& adapter) {
  const char* const text = adapter.Description;
  // The marks of the characters from `at` on.
  std::size_t at = 0;
  std::uint32_t marks = marks_at(text) | marks_at(text + block) << block;
  for (std::size_t next = 2 * block;; next += block) {
    for (; marks != 0; marks &= marks - 1) {
      const std::size_t i = at + static_cast<std::size_t>(__builtin_ctz(marks));
      if (text[i] == '\0') return false;
      if (skipped_word_at(text, i)) return true;
    }
    if (next >= description_size) return false;
    // The last load ends at the field's end and overlaps the one before.
    const std::size_t from = next + block <= description_size ? next : description_size - block;
    at = next;
    marks = marks_at(text + from) >> (at - from);
  }
}
#else
inline bool has_skipped_description(const IP_ADAPTER_INFO& adapter) {
  const char* const text = adapter.Description;
  for (std::size_t at = 0; at < description_size && text[at] != '\0'; ++at) {
    const char c = text[at];
    if ((c == word_starts[0] || c == word_starts[1] || c == word_starts[2]) &&
        skipped_word_at(text, at)) {
      return true;
    }
  }
  return false;
}
#endif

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

namespace {

// The first adapter that judge_adapter accepts, where `rejects` tells a
// rejected address; in line, without telling the reasons apart.
template <typename Rejects>
inline bool first_accepted(identity_bytes& bytes, Rejects rejects) {
  static_assert(platform::call_buffer_alignment % alignof(IP_ADAPTER_INFO) == 0,
                "records stay aligned");
  alignas(platform::call_buffer_alignment) unsigned char buffer[adapter_buffer_size];
  auto* const first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer);
  ULONG size = adapter_buffer_size;
  if (platform::syscalls().GetAdaptersInfo(first, &size) != ERROR_SUCCESS) return false;

  std::size_t examined = 0;
  for (const IP_ADAPTER_INFO* adapter = first;
       adapter != nullptr && examined < adapter_records_examined;
       adapter = adapter->Next, ++examined) {
    if (has_skipped_description(*adapter) || rejects(adapter->Address)) continue;
    // Last byte first: the address's bytes swapped as one number.
    const std::uint64_t reversed = __builtin_bswap64(address_number(adapter->Address)) >> 16;
    std::memcpy(bytes.data(), &reversed, address_size);
    return true;
  }
  return false;
}

}  // namespace

IDMINT_COMPOSITION_STEP bool read_adapter_address(identity_bytes& bytes, const stat_data* filters) {
  // Without a host there are no patterns to read or keep.
  if (filters == nullptr) return first_accepted(bytes, is_bogus_address);
  const module_vector<narrow_string> patterns = read_address_patterns(filters);
  return first_accepted(
      bytes, [&patterns](const BYTE* address) { return is_filtered_address(address, patterns); });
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
