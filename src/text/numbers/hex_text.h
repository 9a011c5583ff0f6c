// Hexadecimal text of bytes and back. Each byte becomes exactly two digits,
// the high four bits first; upper-case digits unless the name says lower.
#pragma once

#include "runtime/allocation.h"

#include <cstddef>
#include <cstdint>

namespace idmint {

// A digest is a run of exactly this many bytes.
inline constexpr std::uint32_t digest_size = 20;

narrow_string byte_to_hex(std::uint8_t value);
// All four bytes, most significant first.
narrow_string uint32_to_hex(std::uint32_t value);
// The three low-order bytes, most significant of them first.
narrow_string uint24_to_hex(std::uint32_t value);
narrow_string bytes_to_hex(const std::uint8_t* bytes, std::uint32_t count);
// The 2 * count digits of the bytes into out, with no terminator.
void put_hex(const std::uint8_t* bytes, std::size_t count, char* out);

narrow_string digest_to_hex(const std::uint8_t* digest);
narrow_string digest_to_hex_lower(const std::uint8_t* digest);
// Empty unless the string holds exactly one digest.
narrow_string digest_string_to_hex(const narrow_string& digest);

// Reads exactly 40 characters (the caller guarantees them); characters that
// are no hex digit count as 0.
void hex_to_digest(const char* text, std::uint8_t* digest);

// True when the whole text was converted. False without writing anything when
// the buffer cannot hold length / 2 bytes; false at the first character that
// is no hex digit, with the bytes completed before it written and the rest of
// the buffer untouched. An odd last digit is dropped.
bool hex_to_bytes(std::uint8_t* buffer, std::uint32_t size, const narrow_string& text);

// 0 to 15 for a hex digit of either case, 0 for any other character.
std::uint8_t hex_digit_value(char c);
bool is_hex_digit(char c);

}  // namespace idmint
