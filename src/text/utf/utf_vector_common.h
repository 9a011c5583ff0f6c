// What the vector paths share: the tables of the check of well-formed UTF-8,
// and the shuffle tables that pack the bytes or lanes a mask keeps.
#pragma once

#include "text/utf/utf_scalar.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace idmint::utf {

// The error bits of the published check of Keiser and Lemire: each byte's
// errors by three nibble lookups over it and the byte before, then the
// continuation bytes a three- or four-byte lead two or three bytes back
// demands.
namespace check {
constexpr char too_short = 1 << 0, too_long = 1 << 1, overlong3 = 1 << 2, too_large = 1 << 3,
               surrogate = 1 << 4, overlong2 = 1 << 5, too_large_1000 = 1 << 6, overlong4 = 1 << 6,
               two_continuations = static_cast<char>(1 << 7);
constexpr char carry = too_short | too_long | two_continuations;
constexpr char cont_low = too_long | overlong2 | two_continuations;
constexpr char large = carry | too_large | too_large_1000;
// By the high and the low nibble of the byte before, and the high nibble of
// the byte itself.
inline constexpr std::array<char, 16> byte1_high = {
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,
    two_continuations,
    two_continuations,
    two_continuations,
    two_continuations,
    too_short | overlong2,
    too_short,
    too_short | overlong3 | surrogate,
    too_short | too_large | too_large_1000 | overlong4};
inline constexpr std::array<char, 16> byte1_low = {carry | overlong3 | overlong2 | overlong4,
                                                   carry | overlong2,
                                                   carry,
                                                   carry,
                                                   carry | too_large,
                                                   large,
                                                   large,
                                                   large,
                                                   large,
                                                   large,
                                                   large,
                                                   large,
                                                   large,
                                                   large | surrogate,
                                                   large,
                                                   large};
inline constexpr std::array<char, 16> byte2_high = {
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    cont_low | overlong3 | too_large_1000 | overlong4,
    cont_low | overlong3 | too_large,
    cont_low | surrogate | too_large,
    cont_low | surrogate | too_large,
    too_short,
    too_short,
    too_short,
    too_short};
}  // namespace check

// Whether the 64 bytes at p, whose starts of characters are bit i of
// `starts`, hold two-byte characters only: a lead every other byte is not
// enough, as the last may begin a longer character that p[64] continues.
inline bool two_byte_block(std::uint64_t starts, const unsigned char* p) {
  return starts == 0x5555555555555555u && !is_continuation(p[64]);
}

// Decodes the character at *p by the scalar rule into `units`; false if it
// is ill formed (the replacement character from anything but its own bytes).
inline bool decode_one(const unsigned char*& p, char16_t*& out) {
  if (*p < 0x80) {
    *out++ = *p++;
    return true;
  }
  const std::size_t taken = decode_sequence(p, out);
  const bool good =
      out[-1] != replacement || (taken == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD);
  p += taken;
  return good;
}

// The end of an unchecked count: the bytes past the last vector, and the
// answer of measure_utf8 (false where even the count shows the text ill
// formed: no units, or as many as bytes without every byte being ASCII).
inline bool finish_count(const unsigned char* s, std::size_t i, std::size_t length, std::size_t n,
                         bool ascii, std::size_t* units) {
  for (; i < length; ++i) {
    n += !is_continuation(s[i]) + (s[i] >= 0xF0);
    ascii = ascii && s[i] < 0x80;
  }
  *units = n;
  return n != 0 && (n != length || ascii);
}

// The first characters of a checked conversion, alone so that every check
// may read three bytes back: decoded into scratch, as the units counted need
// not be there, then copied out. False for ill-formed ones or too few units.
inline bool start_checked(const unsigned char* s, const unsigned char*& p, char16_t*& out,
                          std::size_t units) {
  char16_t head[6];
  char16_t* h = head;
  for (p = s; p - s < 3;) {
    if (!decode_one(p, h)) return false;
  }
  const auto head_units = static_cast<std::size_t>(h - head);
  if (head_units > units) return false;
  std::memcpy(out, head, head_units * sizeof(char16_t));
  out += head_units;
  return true;
}

// Whether [p, end) is well formed, p at least three bytes into the text, by
// a path's check of `width` bytes: the last bytes padded with zeros, which no
// sequence continues into, so one cut short by the end shows.
template <std::size_t width, bool (*clean_at)(const unsigned char*)>
bool well_formed_rest(const unsigned char* p, const unsigned char* end) {
  for (; end - p >= static_cast<std::ptrdiff_t>(width); p += width) {
    if (!clean_at(p)) return false;
  }
  unsigned char tail[3 + width] = {};
  std::memcpy(tail, p - 3, static_cast<std::size_t>(end - p) + 3);
  return clean_at(tail + 3);
}

// For each 8-bit mask, the indices of its set bits, packed from byte 0 and
// followed by 0x80 (a zero byte for pshufb): packs the bytes, or with the
// indices widened the lanes, that the mask keeps.
constexpr std::array<std::uint64_t, 256> make_pack8() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::uint64_t entry = 0;
    unsigned n = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((mask >> i) & 1) entry |= std::uint64_t{i} << (8 * n++);
    }
    for (; n < 8; ++n) entry |= std::uint64_t{0x80} << (8 * n);
    table[mask] = entry;
  }
  return table;
}
inline constexpr std::array<std::uint64_t, 256> pack8 = make_pack8();

// For each 8-bit mask, the pshufb control that packs the 16-bit lanes it
// keeps, from pack8's lane indices.
constexpr std::array<std::array<std::uint8_t, 16>, 256> make_pack_units8() {
  std::array<std::array<std::uint8_t, 16>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    for (unsigned k = 0; k < 8; ++k) {
      const auto lane = static_cast<std::uint8_t>(pack8[mask] >> (8 * k));
      table[mask][2 * k] = lane == 0x80 ? 0x80 : static_cast<std::uint8_t>(2 * lane);
      table[mask][2 * k + 1] = lane == 0x80 ? 0x80 : static_cast<std::uint8_t>(2 * lane + 1);
    }
  }
  return table;
}
inline constexpr std::array<std::array<std::uint8_t, 16>, 256> pack_units8 = make_pack_units8();

// For four units of 0 to 4 UTF-8 bytes each (n0 + 5 n1 + 25 n2 + 125 n3),
// the pshufb control that packs their bytes from four 32-bit lanes, and how
// many bytes that gives.
struct utf8_group {
  std::array<std::uint8_t, 16> control;
  std::uint8_t bytes;
};
constexpr std::array<utf8_group, 625> make_utf8_groups() {
  std::array<utf8_group, 625> table{};
  for (unsigned index = 0; index < 625; ++index) {
    unsigned n = 0;
    for (unsigned unit = 0, rest = index; unit < 4; ++unit, rest /= 5) {
      for (unsigned b = 0; b < rest % 5; ++b)
        table[index].control[n++] = static_cast<std::uint8_t>(4 * unit + b);
    }
    table[index].bytes = static_cast<std::uint8_t>(n);
    for (; n < 16; ++n) table[index].control[n] = 0x80;
  }
  return table;
}
inline constexpr std::array<utf8_group, 625> utf8_groups = make_utf8_groups();

// For eight units below U+0800, one bit each for those that are ASCII: the
// pshufb control that packs their UTF-8 from 16-bit lanes (lead byte low,
// continuation byte high), and how many bytes that gives.
struct utf8_pairs {
  std::array<std::uint8_t, 16> control;
  std::uint8_t bytes;
};
constexpr std::array<utf8_pairs, 256> make_utf8_pairs() {
  std::array<utf8_pairs, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned n = 0;
    for (unsigned unit = 0; unit < 8; ++unit) {
      table[mask].control[n++] = static_cast<std::uint8_t>(2 * unit);
      if (((mask >> unit) & 1) == 0)
        table[mask].control[n++] = static_cast<std::uint8_t>(2 * unit + 1);
    }
    table[mask].bytes = static_cast<std::uint8_t>(n);
    for (; n < 16; ++n) table[mask].control[n] = 0x80;
  }
  return table;
}
inline constexpr std::array<utf8_pairs, 256> utf8_pair_packs = make_utf8_pairs();

// The rest [p, end) of well-formed text after a path's main loop, into the
// `units` units still owed at out: by the path's decoding step on a copy
// that keeps the byte before p and is padded with zeros, into scratch units
// of which the owed ones are kept; below one step, by the scalar code. A step
// reads the byte before its `step` bytes and two past them and writes `step`
// units; the main loop leaves at most `most_left` bytes.
template <std::size_t step, std::size_t most_left,
          char16_t* (*decode)(const unsigned char*, char16_t*)>
void finish_by_steps(const unsigned char* p, const unsigned char* end, char16_t* out,
                     std::size_t units) {
  const auto left = static_cast<std::size_t>(end - p);
  if (left < step || left > most_left) {
    finish_well_formed(p, end, out);
    return;
  }
  unsigned char tail[1 + most_left + step + 2] = {};
  tail[0] = p[-1];
  std::memcpy(tail + 1, p, left);
  char16_t scratch[most_left + step];
  char16_t* w = scratch;
  for (std::size_t k = 0; k < left; k += step) w = decode(tail + 1 + k, w);
  std::memcpy(out, scratch, units * sizeof(char16_t));
}

// A path's measures from its length and count functions.
template <bool (*count)(const unsigned char*, std::size_t, std::size_t*)>
bool measure_utf8_by_length(const unsigned char* text, std::size_t* length, std::size_t* units) {
  *length = std::strlen(reinterpret_cast<const char*>(text));
  return count(text, *length, units);
}
template <std::size_t (*length_of)(const char16_t*),
          std::size_t (*count)(const char16_t*, std::size_t)>
std::size_t measure_utf16_by_length(const char16_t* text, std::size_t* length) {
  *length = length_of(text);
  return count(text, *length);
}

}  // namespace idmint::utf
