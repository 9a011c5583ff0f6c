// The six identity bytes at the head of the peer identifier: the hardware
// address of the first acceptable network adapter, or failing that the serial
// number of volume c:\.
//
// Both readers leave exactly six bytes in `bytes` and return true, or leave it
// empty and return false. Neither keeps state between calls; the address
// filters are read from the host on every call, through the given reader or,
// without one, through g_stat_data while it is set.
#pragma once

#include "host/stat_data.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

#include <array>
#include <cstddef>

namespace idmint {

// One enumeration into this many bytes, never enlarged: room for 12 records.
inline constexpr std::size_t adapter_buffer_size = 7776;
inline constexpr std::size_t adapter_buffer_records = 12;
// Records examined before giving up; one fewer than the buffer holds.
inline constexpr std::size_t adapter_records_examined = 11;

inline constexpr std::size_t address_pattern_length = 12;

// The six identity bytes in place.
using identity_bytes = std::array<BYTE, 6>;

// The address bytes of the first adapter neither skipped by its description
// nor filtered by is_filtered_address, reversed (last address byte first).
bool read_adapter_address(narrow_string& bytes);
// The same with the filters of `filters`, none when it is null.
bool read_adapter_address(narrow_string& bytes, const stat_data* filters);
// The same into `bytes`, taking no storage; `bytes` is untouched on false.
bool read_adapter_address(identity_bytes& bytes, const stat_data* filters);

// True when the six bytes at `address` (adapter order) are to be rejected:
// by the built-in list of bogus addresses when `patterns` is empty, otherwise
// by the first pattern that matches their uppercase hexadecimal text. A pattern
// holds one character per digit, 0-9 A-F or the wildcard N; one of any other
// length matches nothing.
bool is_filtered_address(const BYTE* address, const module_vector<narrow_string>& patterns);

// The four serial number bytes of volume c:\, least significant first, then
// 0x20 and 0x40.
bool volume_serial_address(narrow_string& bytes);
bool volume_serial_address(identity_bytes& bytes);

// What the selection makes of one adapter record, in the order it tests.
enum class adapter_verdict {
  skipped_for_description,  // a dial-up or virtual adapter by its description
  skipped_by_builtin_list,  // a bogus address, with no host patterns
  skipped_by_pattern,       // matched one of the host's patterns
  accepted,
};
adapter_verdict judge_adapter(const IP_ADAPTER_INFO& adapter,
                              const module_vector<narrow_string>& patterns);

// The host's address patterns in key order (filter0, filter1, ...), those of
// exactly twelve characters; empty while no host is attached.
module_vector<narrow_string> read_address_patterns();
// The same through `filters`; empty when it is null.
module_vector<narrow_string> read_address_patterns(const stat_data* filters);

}  // namespace idmint
