// Lenient text-to-number conversions in the style of atol: the text up to its
// first zero byte, leading white space, an optional sign, then decimal digits
// up to the first other character. They never fail: text without digits
// gives 0, and a number beyond the signed 32 or 64-bit range gives that
// range's nearest end, as the runtime's strtol-based atol and _atoi64 do.
// The unsigned members take the signed result's bits; the 8 and 16-bit
// members keep the low-order bits of the 32-bit result.
#pragma once

#include "runtime/allocation.h"

#include <cstdint>

namespace idmint {

std::int32_t string_to_int32(const narrow_string& text);
std::uint32_t string_to_uint32(const narrow_string& text);
std::int64_t string_to_int64(const narrow_string& text);
std::uint64_t string_to_uint64(const narrow_string& text);
std::int8_t string_to_int8(const narrow_string& text);
std::int16_t string_to_int16(const narrow_string& text);
std::uint8_t string_to_uint8(const narrow_string& text);
std::uint16_t string_to_uint16(const narrow_string& text);

}  // namespace idmint
