// The SSE4.1 path (SSSE3 shuffles and multiply-adds, SSE4.1 lane widening and
// blends), 16 bytes or 8 units a step. UTF-8 is decoded by 12-byte windows
// (utf8_windows.h): the window's end mask picks a shuffle that gathers each
// of its first characters into a lane, whose bits multiply-adds then join.
#include "text/utf/utf_conversion_paths.h"

#if defined(__x86_64__) || defined(__i386__)

#include "text/utf/utf8_windows.h"
#include "text/utf/utf_vector_common.h"

#include <immintrin.h>

#include <cstring>

#define IDMINT_SSE41 __attribute__((target("sse4.1")))

namespace idmint::utf {

namespace {

// Units of UTF-8 as if well formed, unchecked: one for every byte that is
// no continuation byte, and one more for every four-byte lead, in byte
// counters (two a byte at most from each vector) summed every 31 steps of 64
// bytes, then every 16 bytes left.
IDMINT_SSE41 inline __m128i units_of16(__m128i x) {
  const __m128i top = _mm_set1_epi8(static_cast<char>(0xF0));
  // Each mask lane is -1: subtracting both counts.
  return _mm_add_epi8(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(0xBF))),
                      _mm_cmpeq_epi8(_mm_and_si128(x, top), top));
}

IDMINT_SSE41 bool count_utf16(const unsigned char* s, std::size_t length, std::size_t* units) {
  __m128i sums = _mm_setzero_si128(), high = _mm_setzero_si128();
  std::size_t i = 0;
  while (length - i >= 64) {
    __m128i counts = _mm_setzero_si128();
    for (std::size_t k = 0; k < 31 && length - i >= 64; ++k, i += 64) {
      const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
      const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
      const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
      high = _mm_or_si128(high, _mm_or_si128(_mm_or_si128(x0, x1), _mm_or_si128(x2, x3)));
      counts = _mm_sub_epi8(counts, _mm_add_epi8(_mm_add_epi8(units_of16(x0), units_of16(x1)),
                                                 _mm_add_epi8(units_of16(x2), units_of16(x3))));
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, _mm_setzero_si128()));
  }
  __m128i counts = _mm_setzero_si128();
  for (; length - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    high = _mm_or_si128(high, x);
    counts = _mm_sub_epi8(counts, units_of16(x));
  }
  sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, _mm_setzero_si128()));
  alignas(16) std::uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
  std::size_t n = static_cast<std::size_t>(lanes[0] + lanes[1]);
  return finish_count(s, i, length, n, _mm_movemask_epi8(high) == 0, units);
}

IDMINT_SSE41 inline __m128i table16(const std::array<char, 16>& table) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
}

// Nonzero lanes where the 16 bytes at x break the rules, given the bytes one,
// two and three places before each (the check of utf_vector_common.h).
IDMINT_SSE41 inline __m128i utf8_errors(__m128i x, __m128i prev1, __m128i prev2, __m128i prev3) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i special = _mm_and_si128(
      _mm_and_si128(_mm_shuffle_epi8(table16(check::byte1_high),
                                     _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                    _mm_shuffle_epi8(table16(check::byte1_low), _mm_and_si128(prev1, nibble))),
      _mm_shuffle_epi8(table16(check::byte2_high), _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
  // High bit where a lead two back is E0 or above, or three back F0 or above.
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i must_continue =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(special, must_continue);
}

IDMINT_SSE41 inline __m128i load16(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit i for each of the 16 bytes that starts a character (or is ASCII).
IDMINT_SSE41 inline std::uint64_t starts_of(__m128i x) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(0xBF)))));
}

IDMINT_SSE41 inline __m128i errors_at(const unsigned char* p) {
  return utf8_errors(load16(p), load16(p - 1), load16(p - 2), load16(p - 3));
}

IDMINT_SSE41 bool clean_at(const unsigned char* p) {
  const __m128i errors = errors_at(p);
  return _mm_testz_si128(errors, errors);
}

IDMINT_SSE41 inline __m128i units(int value) {
  return _mm_set1_epi16(static_cast<short>(value));
}

// 16 bytes of two-byte characters, the first a lead, into 8 units.
IDMINT_SSE41 inline void two_byte16(__m128i x, char16_t* out) {
  const __m128i unit = _mm_maddubs_epi16(_mm_and_si128(x, units(0x3F1F)), units(0x0140));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), unit);
}

// The lanes below hold a character's bytes last byte lowest, each masked to
// its bits, and are summed by multiply-adds: bytes 0 and 1 as b0 + 64 b1,
// then 32-bit lanes as that pair plus 4096 times the next.

// Four three-byte characters of the 12-byte window at p, the first a lead,
// spread into 32-bit lanes and decoded.
IDMINT_SSE41 inline __m128i three_byte4(const unsigned char* p) {
  const __m128i lanes = _mm_and_si128(
      _mm_shuffle_epi8(load16(p),
                       _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)),
      _mm_set1_epi32(0x000F3F3F));
  return _mm_madd_epi16(_mm_maddubs_epi16(lanes, units(0x4001)), _mm_set1_epi32(0x10000001));
}

// Six characters of one or two bytes, each in a 16-bit lane: six units.
IDMINT_SSE41 inline char16_t* six_two_byte(__m128i lanes, char16_t* out) {
  const __m128i unit = _mm_maddubs_epi16(_mm_and_si128(lanes, units(0x1F7F)), units(0x4001));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), unit);
  return out + 6;
}

// Four characters of up to three bytes, each in a 32-bit lane: four units.
IDMINT_SSE41 inline char16_t* four_three_byte(__m128i lanes, char16_t* out) {
  const __m128i unit = _mm_madd_epi16(
      _mm_maddubs_epi16(_mm_and_si128(lanes, _mm_set1_epi32(0x000F3F7F)), units(0x4001)),
      _mm_set1_epi32(0x10000001));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi32(unit, unit));
  return out + 4;
}

// Three characters of up to four bytes, each in a 32-bit lane: a unit each,
// two for a four-byte one, whose lead is the lane's top byte. A three-byte
// lead leaves its 0x20 bit in bit 17 of the code point, in the half of the
// lane that the pack drops for such a character.
IDMINT_SSE41 inline char16_t* three_four_byte(__m128i lanes, char16_t* out) {
  const __m128i code = _mm_madd_epi16(
      _mm_maddubs_epi16(_mm_and_si128(lanes, _mm_set1_epi32(0x073F3F7F)), units(0x4001)),
      _mm_set1_epi32(0x10000001));
  const __m128i pair = _mm_or_si128(
      _mm_add_epi32(_mm_srli_epi32(code, 10), _mm_set1_epi32(0xD7C0)),
      _mm_slli_epi32(
          _mm_or_si128(_mm_and_si128(code, _mm_set1_epi32(0x3FF)), _mm_set1_epi32(0xDC00)), 16));
  const __m128i four = _mm_srai_epi32(lanes, 31);
  const __m128i unit = _mm_blendv_epi8(code, pair, four);
  const unsigned pairs = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(four))) & 7;
  const window::pair_pack& pack = window::pair_packs[pairs];
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(unit, _mm_load_si128(reinterpret_cast<const __m128i*>(pack.bytes.data()))));
  return out + pack.units;
}

// The characters that start in the 12-byte window at p, which starts one,
// by the window's end mask; reads 16 bytes and writes 8 units at out.
// Returns the bytes taken, and never more units than that.
IDMINT_SSE41 inline unsigned decode_window(const unsigned char* p, unsigned ends, char16_t*& out) {
  const window::mask_entry& entry = window::masks[ends];
  const unsigned index = entry.control;
  const __m128i lanes = _mm_shuffle_epi8(
      load16(p),
      _mm_load_si128(reinterpret_cast<const __m128i*>(window::controls[index].bytes.data())));
  if (index < window::four_three_byte) {
    out = six_two_byte(lanes, out);
  } else if (index < window::three_four_byte) {
    out = four_three_byte(lanes, out);
  } else {
    out = three_four_byte(lanes, out);
  }
  return entry.taken;
}

// One step at p, which starts a character, by the end mask of the bytes
// from p: sixteen single bytes, or a window. Reads 17 bytes and writes 16
// units at out; returns the bytes taken, never fewer than the units.
IDMINT_SSE41 inline unsigned decode_step(const unsigned char* p, char16_t*& out) {
  const auto ends = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpgt_epi8(load16(p + 1), _mm_set1_epi8(static_cast<char>(0xBF)))));
  if (ends == 0xFFFF) {
    const __m128i x = load16(p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtepu8_epi16(x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_cvtepu8_epi16(_mm_srli_si128(x, 8)));
    out += 16;
    return 16;
  }
  return decode_window(p, ends & 0xFFF, out);
}

// The rest [p, end) of well-formed text, p at the start of a character, into
// [out, out_end): in place while the step's reads stay within the text and
// its terminator and its writes within the result, then from a copy padded
// with zeros (single bytes, each ending a character) into scratch units, of
// which the owed ones are kept.
IDMINT_SSE41 void finish_by_windows(const unsigned char* p, const unsigned char* end, char16_t* out,
                                    char16_t* const out_end) {
  while (end - p >= 16 && out_end - out >= 16) p += decode_step(p, out);
  // Fewer than 16 bytes left, or fewer than 16 units and so at most 45 bytes.
  const auto left = static_cast<std::size_t>(end - p);
  if (left == 0) return;
  unsigned char tail[48 + 17] = {};
  std::memcpy(tail, p, left);
  char16_t scratch[48 + 16];
  char16_t* w = scratch;
  for (std::size_t k = 0; k < left;) k += decode_step(tail + k, w);
  std::memcpy(out, scratch, static_cast<std::size_t>(out_end - out) * sizeof(char16_t));
}

// Checked while converted, 64 bytes a step, as on the AVX2 path: ASCII
// widened, blocks of two- or three-byte characters by their fixed layouts,
// others by 12-byte windows up to the last character that ends in the block.
// The check goes 16 bytes at a time from where it stopped to near the end of
// each block, each byte once, and all of the text is checked before the rest
// is written.
IDMINT_SSE41 bool to_utf16(const unsigned char* s, std::size_t length, char16_t* out,
                           std::size_t units) {
  const unsigned char* const end = s + length;
  char16_t* const out_end = out + units;
  const unsigned char* p = s;
  if (!start_checked(s, p, out, units)) return false;
  // Checked up to here; the blocks' ASCII bytes are passed over.
  const unsigned char* checked = p;
  __m128i errors = _mm_setzero_si128();
  bool cut_before = false;
  // A window at byte 52 reads up to byte 67.
  while (end - p >= 68 && out_end - out >= 64) {
    const __m128i x0 = load16(p), x1 = load16(p + 16), x2 = load16(p + 32), x3 = load16(p + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(x0, x1), _mm_or_si128(x2, x3))) == 0) {
      for (; checked < p; checked += 16) errors = _mm_or_si128(errors, errors_at(checked));
      // Only a sequence cut short before the block could be wrong here.
      cut_before = cut_before || p[-1] >= 0xC0 || p[-2] >= 0xE0 || p[-3] >= 0xF0;
      const __m128i x[4] = {x0, x1, x2, x3};
      for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), _mm_cvtepu8_epi16(x[k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k + 8),
                         _mm_cvtepu8_epi16(_mm_srli_si128(x[k], 8)));
      }
      out += 64;
      p += 64;
      if (checked < p) checked = p;
      continue;
    }
    // Reads stay below p + 64, the block's own bytes.
    for (; checked <= p + 48; checked += 16) errors = _mm_or_si128(errors, errors_at(checked));
    const std::uint64_t starts =
        starts_of(x0) | (starts_of(x1) << 16) | (starts_of(x2) << 32) | (starts_of(x3) << 48);
    // A start at every other byte, and at the byte after: the last is no
    // lead of a longer character running on past the block.
    if (two_byte_block(starts, p)) {
      two_byte16(x0, out);
      two_byte16(x1, out + 8);
      two_byte16(x2, out + 16);
      two_byte16(x3, out + 24);
      out += 32;
      p += 64;
    } else if ((starts & 0x1FFFFFFFFFFFFFFFu) == 0x1249249249249249u) {
      // Twenty three-byte characters, and a start after them.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                       _mm_packus_epi32(three_byte4(p), three_byte4(p + 12)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8),
                       _mm_packus_epi32(three_byte4(p + 24), three_byte4(p + 36)));
      const __m128i last = three_byte4(p + 48);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_packus_epi32(last, last));
      out += 20;
      p += 60;
    } else {
      // Bit i where byte i ends a character: the byte after starts one.
      const std::uint64_t ends = (starts >> 1) | (std::uint64_t{!is_continuation(p[64])} << 63);
      // Each window writes at most as many units as the bytes it takes, and
      // its store reaches 8 units on: within the 64 units the step has.
      unsigned pos = 0;
      do {
        const std::uint64_t rest = ends >> pos;
        if ((rest & 0xFFFF) == 0xFFFF) {
          // Sixteen single bytes (at pos 48 at most, as rest runs out there).
          const __m128i x = load16(p + pos);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtepu8_epi16(x));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8),
                           _mm_cvtepu8_epi16(_mm_srli_si128(x, 8)));
          out += 16;
          pos += 16;
        } else {
          pos += decode_window(p + pos, static_cast<unsigned>(rest) & 0xFFF, out);
        }
      } while (pos <= 52);
      p += pos;
    }
  }
  if (cut_before || !_mm_testz_si128(errors, errors) ||
      !well_formed_rest<16, clean_at>(checked, end))
    return false;
  finish_by_windows(p, end, out, out_end);
  return true;
}

// Aligned blocks never cross a page, so the bytes read around the text are
// mapped; the sanitizer would take them for overflows.
__attribute__((no_sanitize("address"))) IDMINT_SSE41 std::size_t length_utf16(
    const char16_t* text) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
  const char* block = reinterpret_cast<const char*>(address & ~std::uintptr_t{15});
  const __m128i zero = _mm_setzero_si128();
  unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(
                       _mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero))) &
                   (~0u << (address & 15));
  while (found == 0) {
    block += 16;
    found = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
  }
  return static_cast<std::size_t>(block + __builtin_ctz(found) -
                                  reinterpret_cast<const char*>(text)) /
         2;
}

IDMINT_SSE41 inline __m128i surrogate_kind(__m128i u, int kind) {
  return _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xFC00))),
                         _mm_set1_epi16(static_cast<short>(kind)));
}

IDMINT_SSE41 inline __m128i load_units(const char16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bytes a unit beyond one, counted in 16-bit lanes: one above 7F, one more
// above 7FF, two less for each unit that starts a pair (the pair's two units
// then count 3 + 3 - 2). A lane gains at most 2 a block, so the lanes are
// summed every 8192 blocks.
IDMINT_SSE41 std::size_t count_utf8(const char16_t* text, std::size_t length) {
  const __m128i one = units(1);
  std::size_t bytes = length, i = 0;
  while (length - i >= 8) {
    __m128i extra = _mm_setzero_si128(), pairs = _mm_setzero_si128();
    for (std::size_t k = 0; k < 8192 && length - i >= 8; ++k, i += 8) {
      const __m128i u = load_units(text + i);
      extra = _mm_add_epi16(extra, _mm_min_epu16(_mm_subs_epu16(u, units(0x7F)), one));
      extra = _mm_add_epi16(extra, _mm_min_epu16(_mm_subs_epu16(u, units(0x7FF)), one));
      const __m128i high = surrogate_kind(u, 0xD800);
      if (_mm_testz_si128(high, high)) continue;
      pairs = _mm_sub_epi16(pairs,
                            _mm_and_si128(high, surrogate_kind(load_units(text + i + 1), 0xDC00)));
    }
    alignas(16) std::int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums),
                    _mm_madd_epi16(_mm_sub_epi16(extra, _mm_add_epi16(pairs, pairs)), one));
    for (const std::int32_t sum : sums) bytes += static_cast<std::size_t>(sum);
  }
  // The rest by the scalar count, which counts their one byte a unit again.
  return bytes + utf8_bytes(text + i, length - i) - (length - i);
}

// One group of four units, their bytes in the 32-bit lanes of `bytes`;
// writes 16 bytes at out.
IDMINT_SSE41 inline char* pack_group(__m128i bytes, unsigned group, char* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                               utf8_groups[group].control.data()))));
  return out + utf8_groups[group].bytes;
}

// Eight units' UTF-8 from their first two and last two bytes (16-bit lanes)
// and their byte counts, packed four units at a time; each group's table
// index n0 + 5 n1 per pair of units, then p0 + 25 p1.
IDMINT_SSE41 inline char* pack_units(__m128i first_two, __m128i last_two, __m128i count,
                                     char* out) {
  const __m128i pairs = _mm_madd_epi16(count, _mm_set1_epi32(0x00050001));
  const __m128i groups = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set1_epi32(0x00190001));
  out = pack_group(_mm_unpacklo_epi16(first_two, last_two),
                   static_cast<unsigned>(_mm_cvtsi128_si32(groups)), out);
  return pack_group(_mm_unpackhi_epi16(first_two, last_two),
                    static_cast<unsigned>(_mm_extract_epi32(groups, 1)), out);
}

// The UTF-8 of the eight units at p, as p[-1] and p[8] pair them, worked out
// one 16-bit lane a unit. Advances out by at most 25 bytes (a last high unit
// gives four) and writes at most 29 past it: a group of four gives at most
// 13 bytes, and its store reaches 16 past its start.
IDMINT_SSE41 inline char* encode8(const char16_t* p, char* out) {
  const __m128i u = load_units(p), prev = load_units(p - 1), next = load_units(p + 1);
  const __m128i kind = units(0xFC00);
  const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(u, kind), units(0xD800));
  const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(u, kind), units(0xDC00));
  const __m128i pair_high =
      _mm_and_si128(high, _mm_cmpeq_epi16(_mm_and_si128(next, kind), units(0xDC00)));
  const __m128i pair_low =
      _mm_and_si128(low, _mm_cmpeq_epi16(_mm_and_si128(prev, kind), units(0xD800)));
  const __m128i lone = _mm_andnot_si128(_mm_or_si128(pair_high, pair_low), _mm_or_si128(high, low));
  const __m128i c = _mm_blendv_epi8(u, units(0xFFFD), lone);
  const __m128i upto7f = _mm_cmpeq_epi16(_mm_min_epu16(c, units(0x7F)), c);
  const __m128i upto7ff = _mm_cmpeq_epi16(_mm_min_epu16(c, units(0x7FF)), c);
  const __m128i low6 = units(0x3F), mark = units(0x80);
  const __m128i last = _mm_or_si128(_mm_and_si128(c, low6), mark);
  const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(c, 6), low6), mark);
  // A pair's code point less 0x10000, in the high unit's ten bits plus 0x40
  // (its bits 10 and up) and the low unit's ten.
  const __m128i top = _mm_add_epi16(_mm_and_si128(u, units(0x3FF)), units(0x40));
  const __m128i bottom = _mm_and_si128(next, units(0x3FF));
  __m128i b0 = _mm_or_si128(_mm_srli_epi16(c, 12), units(0xE0));
  b0 = _mm_blendv_epi8(b0, _mm_or_si128(_mm_srli_epi16(c, 6), units(0xC0)), upto7ff);
  b0 = _mm_blendv_epi8(b0, c, upto7f);
  b0 = _mm_blendv_epi8(b0, _mm_or_si128(_mm_srli_epi16(top, 8), units(0xF0)), pair_high);
  __m128i b1 = _mm_blendv_epi8(middle, last, upto7ff);
  b1 = _mm_blendv_epi8(b1, _mm_or_si128(_mm_and_si128(_mm_srli_epi16(top, 2), low6), mark),
                       pair_high);
  const __m128i b2 = _mm_blendv_epi8(
      last,
      _mm_or_si128(
          _mm_or_si128(_mm_slli_epi16(_mm_and_si128(top, units(3)), 4), _mm_srli_epi16(bottom, 6)),
          mark),
      pair_high);
  const __m128i b3 = _mm_or_si128(_mm_and_si128(next, low6), mark);
  // Bytes a unit: 3, one less up to 7FF, one less again up to 7F, 4 for a
  // pair's high unit and none for its low one.
  const __m128i count = _mm_andnot_si128(
      pair_low, _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(units(3), upto7f), upto7ff), pair_high));
  return pack_units(_mm_or_si128(b0, _mm_slli_epi16(b1, 8)),
                    _mm_or_si128(b2, _mm_slli_epi16(b3, 8)), count, out);
}

// Eight units below U+0800, not all ASCII: each unit's one or two bytes in
// its 16-bit lane, packed by the table of ASCII lanes. Writes 16 bytes.
IDMINT_SSE41 inline char* two_byte8(__m128i u, char* out) {
  const __m128i ascii = _mm_cmpgt_epi16(units(0x80), u);
  const __m128i pair =
      _mm_or_si128(_mm_or_si128(_mm_srli_epi16(u, 6), units(0xC0)),
                   _mm_or_si128(_mm_slli_epi16(_mm_and_si128(u, units(0x3F)), 8), units(0x8000)));
  const __m128i lanes = _mm_blendv_epi8(pair, u, ascii);
  const utf8_pairs& pack =
      utf8_pair_packs[static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, ascii))) &
                      0xFF];
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(lanes,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(pack.control.data()))));
  return out + pack.bytes;
}

// Eight units of U+0800 and up, none a surrogate: three bytes each, laid out
// by fixed shuffles. Writes 24 bytes.
IDMINT_SSE41 inline char* three_byte8(__m128i u, char* out) {
  const __m128i low6 = units(0x3F);
  const __m128i first_two = _mm_or_si128(
      _mm_or_si128(_mm_srli_epi16(u, 12), units(0xE0)),
      _mm_or_si128(_mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(u, 6), low6), 8), units(0x8000)));
  const __m128i last = _mm_or_si128(_mm_and_si128(u, low6), units(0x80));
  // Byte j of the 24 is byte j % 3 of unit j / 3.
  const __m128i front = _mm_or_si128(
      _mm_shuffle_epi8(first_two,
                       _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10)),
      _mm_shuffle_epi8(last,
                       _mm_setr_epi8(-1, -1, 0, -1, -1, 2, -1, -1, 4, -1, -1, 6, -1, -1, 8, -1)));
  const __m128i back = _mm_or_si128(
      _mm_shuffle_epi8(
          first_two, _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(
          last, _mm_setr_epi8(-1, 10, -1, -1, 12, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), front);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), back);
  return out + 24;
}

// Eight units with no surrogate, one to three bytes each: encode8 without
// the pairs. Advances out by at most 24 bytes and writes at most 28 past it.
IDMINT_SSE41 inline char* one_to_three8(__m128i u, __m128i upto7ff, char* out) {
  const __m128i upto7f = _mm_cmpeq_epi16(_mm_min_epu16(u, units(0x7F)), u);
  const __m128i low6 = units(0x3F), mark = units(0x80);
  const __m128i last = _mm_or_si128(_mm_and_si128(u, low6), mark);
  const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(u, 6), low6), mark);
  __m128i b0 = _mm_or_si128(_mm_srli_epi16(u, 12), units(0xE0));
  b0 = _mm_blendv_epi8(b0, _mm_or_si128(_mm_srli_epi16(u, 6), units(0xC0)), upto7ff);
  b0 = _mm_blendv_epi8(b0, u, upto7f);
  const __m128i b1 = _mm_blendv_epi8(middle, last, upto7ff);
  // Bytes a unit: 3, one less up to 7FF, one less again up to 7F.
  const __m128i count = _mm_add_epi16(_mm_add_epi16(units(3), upto7f), upto7ff);
  return pack_units(_mm_or_si128(b0, _mm_slli_epi16(b1, 8)), last, count, out);
}

// Eight units by their class: all below U+0800, all three bytes long, or
// anything (pairs and unpaired surrogates included).
IDMINT_SSE41 inline char* encode_block8(const char16_t* p, char* out) {
  const __m128i u = load_units(p);
  const __m128i upto7ff = _mm_cmpeq_epi16(_mm_min_epu16(u, units(0x7FF)), u);
  if (_mm_movemask_epi8(upto7ff) == 0xFFFF) return two_byte8(u, out);
  const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(u, units(0xF800)), units(0xD800));
  if (_mm_movemask_epi8(_mm_or_si128(upto7ff, surrogate)) == 0) return three_byte8(u, out);
  if (_mm_testz_si128(surrogate, surrogate)) return one_to_three8(u, upto7ff, out);
  return encode8(p, out);
}

IDMINT_SSE41 void to_utf8(const char16_t* text, std::size_t length, char* out, std::size_t bytes) {
  const char16_t* const end = text + length;
  char* const out_end = out + bytes;
  // The first character alone, so that every step may read the unit before it.
  out = encode_range(text, text + 1, out);
  const char16_t* p = text + 1;
  while (end - p >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    if (_mm_testz_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)))) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
      out += 16;
      p += 16;
      continue;
    }
    if (out_end - out < 25 + 29) break;
    out = encode_block8(p, out);
    out = encode_block8(p + 8, out);
    p += 16;
  }
  finish_utf8(p, end, out);
}

// The copies of ASCII text, vectorised for this path by the compiler.
IDMINT_SSE41 wide_string widen_ascii(const unsigned char* text, std::size_t length) {
  return wide_string(text, text + length);
}
IDMINT_SSE41 narrow_string narrow_ascii(const char16_t* text, std::size_t length) {
  return narrow_string(text, text + length);
}

}  // namespace

const paths sse41_paths = {"sse4.1",    measure_utf8_by_length<count_utf16>,
                           to_utf16,    measure_utf16_by_length<length_utf16, count_utf8>,
                           to_utf8,     widen_ascii,
                           narrow_ascii};

}  // namespace idmint::utf

#endif
