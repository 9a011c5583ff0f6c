// Hexadecimal text of bytes and back. Each byte becomes exactly two digits,
// the high four bits first; upper-case digits unless the name says lower.
#pragma once

#include "runtime/allocation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
namespace hex_detail {

// Each byte's nibbles, high first: the low eight bytes' in `first`, the high
// eight's in `second`.
struct nibble_pairs {
  __m128i first, second;
};

inline nibble_pairs split_nibbles(__m128i bytes) {
  const __m128i mask = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), mask);
  const __m128i low = _mm_and_si128(bytes, mask);
  return {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};
}

// Sixteen nibbles to their digits: 10..15 lifted past the gap between '9'
// and the letters ('A' - '0' - 10 == 7, 'a' - '0' - 10 == 39).
inline __m128i nibble_digits(__m128i nibbles, char letter_gap) {
  return _mm_add_epi8(
      _mm_add_epi8(nibbles, _mm_set1_epi8('0')),
      _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8(letter_gap)));
}

}  // namespace hex_detail
#endif

// The twelve digits of six bytes (a hardware address) into out, with no
// terminator; in line, for the peer identifier composed on every query.
inline void put_hex6(const std::uint8_t* bytes, char* out) {
#if defined(__SSE2__)
  std::uint32_t first;
  std::uint16_t last;
  std::memcpy(&first, bytes, sizeof first);
  std::memcpy(&last, bytes + 4, sizeof last);
  const __m128i in = _mm_insert_epi16(_mm_cvtsi32_si128(static_cast<int>(first)), last, 2);
  const __m128i digits = hex_detail::nibble_digits(hex_detail::split_nibbles(in).first, 7);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), digits);
  const auto tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(digits, 8)));
  std::memcpy(out + 8, &tail, sizeof tail);
#else
  put_hex(bytes, 6, out);
#endif
}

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
