// The AVX2 path, 32 bytes or 16 units a step; UTF-8 is decoded sixteen bytes
// at a time, one 16-bit lane a byte.
#include "text/utf/utf_conversion_paths.h"

#if defined(__x86_64__) || defined(__i386__)

#include "text/utf/utf_avx2_blocks.h"
#include "text/utf/utf_vector_common.h"

#include <immintrin.h>

#include <cstring>

// Every processor with AVX2 also counts bits in one instruction.
#define IDMINT_AVX2 __attribute__((target("avx2,popcnt")))

namespace idmint::utf {

namespace {

// Units of UTF-8 as if well formed, unchecked: one for every byte that is
// no continuation byte, and one more for every four-byte lead, in byte
// counters (two a byte at most from each vector) summed every 63 steps of 64
// bytes. The last bytes are counted from the 32 that end the text, less those
// counted already.
IDMINT_AVX2 inline __m256i units_of32(__m256i x) {
  const __m256i top = _mm256_set1_epi8(static_cast<char>(0xF0));
  // Each mask lane is -1: subtracting both counts.
  return _mm256_add_epi8(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(static_cast<char>(0xBF))),
                         _mm256_cmpeq_epi8(_mm256_and_si256(x, top), top));
}

// 32 zero bytes then 32 of all ones: the 32 from byte n keep the last n lanes.
struct alignas(64) lane_masks {
  unsigned char bytes[64];
};
constexpr lane_masks make_last_lanes() {
  lane_masks masks{};
  for (unsigned i = 32; i < 64; ++i) masks.bytes[i] = 0xFF;
  return masks;
}
constexpr lane_masks last_lanes = make_last_lanes();

IDMINT_AVX2 bool count_utf16(const unsigned char* s, std::size_t length, std::size_t* units) {
  if (length < 32) return finish_count(s, 0, length, 0, true, units);
  __m256i sums = _mm256_setzero_si256(), high = _mm256_setzero_si256();
  std::size_t i = 0;
  while (length - i >= 64) {
    __m256i counts = _mm256_setzero_si256();
    for (std::size_t k = 0; k < 63 && length - i >= 64; ++k, i += 64) {
      const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
      high = _mm256_or_si256(high, _mm256_or_si256(x0, x1));
      counts = _mm256_sub_epi8(counts, _mm256_add_epi8(units_of32(x0), units_of32(x1)));
    }
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counts, _mm256_setzero_si256()));
  }
  __m256i counts = _mm256_setzero_si256();
  if (length - i >= 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    high = _mm256_or_si256(high, x);
    counts = _mm256_sub_epi8(counts, units_of32(x));
    i += 32;
  }
  if (i < length) {
    const __m256i keep =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last_lanes.bytes + (length - i)));
    const __m256i x = _mm256_and_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + length - 32)), keep);
    high = _mm256_or_si256(high, x);
    counts = _mm256_sub_epi8(counts, _mm256_and_si256(units_of32(x), keep));
  }
  sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counts, _mm256_setzero_si256()));
  alignas(32) std::uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
  *units = static_cast<std::size_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
  return *units != 0 && (*units != length || _mm256_movemask_epi8(high) == 0);
}

// The published check of Keiser and Lemire (see utf_vector_common.h).
// A 16-byte table in both lanes.
IDMINT_AVX2 inline __m256i table16(const std::array<char, 16>& table) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// Nonzero lanes where the 32 bytes at x break the rules, given the bytes one,
// two and three places before each.
IDMINT_AVX2 inline __m256i utf8_errors(__m256i x, __m256i prev1, __m256i prev2, __m256i prev3) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i byte1_high = table16(check::byte1_high);
  const __m256i byte1_low = table16(check::byte1_low);
  const __m256i byte2_high = table16(check::byte2_high);
  const __m256i special = _mm256_and_si256(
      _mm256_and_si256(
          _mm256_shuffle_epi8(byte1_high, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
          _mm256_shuffle_epi8(byte1_low, _mm256_and_si256(prev1, nibble))),
      _mm256_shuffle_epi8(byte2_high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
  // High bit where a lead two back is E0 or above, or three back F0 or above.
  const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must_continue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(special, must_continue);
}

IDMINT_AVX2 inline __m256i load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

IDMINT_AVX2 inline __m256i errors_at(const unsigned char* p) {
  return utf8_errors(load32(p), load32(p - 1), load32(p - 2), load32(p - 3));
}

IDMINT_AVX2 bool clean_at(const unsigned char* p) {
  const __m256i errors = errors_at(p);
  return _mm256_testz_si256(errors, errors);
}

IDMINT_AVX2 inline __m256i widen16(const unsigned char* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

IDMINT_AVX2 inline __m256i units(int value) {
  return _mm256_set1_epi16(static_cast<short>(value));
}

// The units of the characters that start in the sixteen bytes at p, and the
// low surrogate owed to a four-byte lead at p[-1], one 16-bit lane a byte;
// those of lanes from `from` on only. Reads p[-1] to p[17]; writes sixteen
// units at out.
IDMINT_AVX2 inline char16_t* decode16_from(const unsigned char* p, char16_t* out, unsigned from) {
  p = avx2_blocks::opaque(p);
  // The byte classes on the bytes, widened to their lanes for the blends.
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
  const auto at_least = [](__m128i v, int value) {
    return _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(value))), v);
  };
  const __m128i lead8 = at_least(x, 0xC0), low_lane8 = at_least(before, 0xF0);
  const __m256i lead = _mm256_cvtepi8_epi16(lead8);
  const __m256i lead3 = _mm256_cvtepi8_epi16(at_least(x, 0xE0));
  const __m256i lead4 = _mm256_cvtepi8_epi16(at_least(x, 0xF0));
  const __m256i low_lane = _mm256_cvtepi8_epi16(low_lane8);
  const __m256i b0 = _mm256_cvtepu8_epi16(x), b1 = widen16(p + 1), b2 = widen16(p + 2);
  const __m256i t1 = _mm256_and_si256(b1, units(0x3F)), t2 = _mm256_and_si256(b2, units(0x3F));
  // The lead's bits then the next byte's six: two bytes' code point in the
  // low eleven bits, and three bytes' once shifted on by six (the lead's
  // bits above its low four leaving the lane).
  const __m256i joined = _mm256_or_si256(_mm256_slli_epi16(b0, 6), t1);
  const __m256i two = _mm256_and_si256(joined, units(0x7FF));
  const __m256i three = _mm256_or_si256(_mm256_slli_epi16(joined, 6), t2);
  // A pair's high unit: 0xD7C0 plus the code point's bits 20 to 10, which
  // are the lead's three bits, the next byte's six and two of the third's.
  const __m256i high = _mm256_add_epi16(
      units(0xD7C0), _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(joined, 2), units(0x7FC)),
                                     _mm256_srli_epi16(t2, 4)));
  const __m256i low = _mm256_or_si256(
      _mm256_or_si256(units(0xDC00), _mm256_slli_epi16(_mm256_and_si256(b1, units(0x0F)), 6)), t2);
  __m256i unit = _mm256_blendv_epi8(b0, two, lead);
  unit = _mm256_blendv_epi8(unit, three, lead3);
  unit = _mm256_blendv_epi8(unit, high, lead4);
  unit = _mm256_blendv_epi8(unit, low, low_lane);
  // Bit i for a lane kept: ASCII, a lead or a pair's low unit.
  const __m128i ascii8 = _mm_cmpgt_epi8(x, _mm_set1_epi8(-1));
  const auto keep = static_cast<unsigned>(
                        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ascii8, lead8), low_lane8))) &
                    (0xFFFFu << from);
  const unsigned first = keep & 0xFF, second = keep >> 8;
  const __m256i control = _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pack_units8[first].data()))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(pack_units8[second].data())), 1);
  const __m256i packed = _mm256_shuffle_epi8(unit, control);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  out += __builtin_popcount(first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(packed, 1));
  return out + __builtin_popcount(second);
}

IDMINT_AVX2 inline char16_t* decode16(const unsigned char* p, char16_t* out) {
  return decode16_from(p, out, 0);
}

// Whether the bytes [checked, end) are well formed and no sequence is cut
// short by the end: 32 bytes at a time, the last 32 ending at the end (a
// byte checked twice gives the same answer), so at least 35 bytes of text.
IDMINT_AVX2 inline bool clean_to_end(const unsigned char* checked, const unsigned char* end,
                                     __m256i errors) {
  for (; end - checked >= 32; checked += 32) errors = _mm256_or_si256(errors, errors_at(checked));
  if (checked < end) errors = _mm256_or_si256(errors, errors_at(end - 32));
  return _mm256_testz_si256(errors, errors) && end[-1] < 0xC0 && end[-2] < 0xE0 && end[-3] < 0xF0;
}

// Checked while converted, 64 bytes a step: ASCII widened, blocks of two- or
// three-byte characters by their fixed layouts, others sixteen bytes at a
// time. The check goes 32 bytes at a time from where it stopped to the end
// of each block, each byte once, and all of the text is checked before the
// rest is written. Until then ill-formed text only costs a wasted result.
IDMINT_AVX2 bool to_utf16(const unsigned char* s, std::size_t length, char16_t* out,
                          std::size_t units) {
  const unsigned char* const end = s + length;
  char16_t* const out_end = out + units;
  const unsigned char* p = s;
  if (!start_checked(s, p, out, units)) return false;
  // Checked up to here; the blocks' ASCII bytes are passed over.
  const unsigned char* checked = p;
  __m256i errors = _mm256_setzero_si256();
  bool cut_before = false;
  while (end - p >= 66 && out_end - out >= 64) {
    const __m256i x0 = load32(p), x1 = load32(p + 32);
    if (_mm256_movemask_epi8(_mm256_or_si256(x0, x1)) == 0) {
      for (; checked < p; checked += 32) errors = _mm256_or_si256(errors, errors_at(checked));
      // Only a sequence cut short before the block could be wrong here.
      cut_before = cut_before || p[-1] >= 0xC0 || p[-2] >= 0xE0 || p[-3] >= 0xF0;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_cvtepu8_epi16(_mm256_castsi256_si128(x0)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                          _mm256_cvtepu8_epi16(_mm256_extracti128_si256(x0, 1)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                          _mm256_cvtepu8_epi16(_mm256_castsi256_si128(x1)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 48),
                          _mm256_cvtepu8_epi16(_mm256_extracti128_si256(x1, 1)));
      out += 64;
      p += 64;
      if (checked < p) checked = p;
      continue;
    }
    // Reads stay below p + 64, the block's own bytes.
    for (; checked <= p + 32; checked += 32) errors = _mm256_or_si256(errors, errors_at(checked));
    // Bit i for a byte that starts a character (or is ASCII).
    const __m256i last_continuation = _mm256_set1_epi8(static_cast<char>(0xBF));
    const std::uint64_t starts =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(x0, last_continuation))) |
        (std::uint64_t{static_cast<std::uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpgt_epi8(x1, last_continuation)))}
         << 32);
    if (!avx2_blocks::fixed_layout(starts, x0, x1, p, out)) {
      out = decode16(p, out);
      out = decode16(p + 16, out);
      out = decode16(p + 32, out);
      out = decode16(p + 48, out);
      p += 64;
    }
  }
  if (cut_before) return false;
  if (length >= 35) {
    if (!clean_to_end(checked, end, errors)) return false;
  } else if (!_mm256_testz_si256(errors, errors) || !well_formed_rest<32, clean_at>(checked, end)) {
    return false;
  }
  // In place while a step reads within the text and its terminator and
  // writes within the result. Then at most 16 bytes, or fewer than 16 units
  // and so at most 3 + 15 * 3 bytes, into scratch: steps while they read
  // within the text, and one ending a byte before its end for the lanes not
  // taken yet; the last byte of well-formed text is ASCII or a continuation.
  for (; end - p >= 17 && out_end - out >= 16; p += 16) out = decode16(p, out);
  if (length < 35) {
    finish_by_steps<16, 48, decode16>(p, end, out, static_cast<std::size_t>(out_end - out));
    return true;
  }
  char16_t scratch[48 + 16];
  char16_t* w = scratch;
  for (; end - p >= 17; p += 16) w = decode16(p, w);
  if (p < end) {
    w = decode16_from(end - 17, w, static_cast<unsigned>(p - (end - 17)));
    if (end[-1] < 0x80) *w++ = end[-1];
  }
  std::memcpy(out, scratch, static_cast<std::size_t>(out_end - out) * sizeof(char16_t));
  return true;
}

// Aligned blocks never cross a page, so the bytes read around the text are
// mapped; the sanitizer would take them for overflows.
__attribute__((no_sanitize("address"))) IDMINT_AVX2 std::size_t length_utf16(const char16_t* text) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
  const char* block = reinterpret_cast<const char*>(address & ~std::uintptr_t{31});
  const __m256i zero = _mm256_setzero_si256();
  std::uint32_t found = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(
                            _mm256_load_si256(reinterpret_cast<const __m256i*>(block)), zero))) &
                        (~0u << (address & 31));
  while (found == 0) {
    block += 32;
    found = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)), zero)));
  }
  return static_cast<std::size_t>(block + __builtin_ctz(found) -
                                  reinterpret_cast<const char*>(text)) /
         2;
}

IDMINT_AVX2 inline __m256i surrogate_kind(__m256i u, int kind) {
  return _mm256_cmpeq_epi16(_mm256_and_si256(u, _mm256_set1_epi16(static_cast<short>(0xFC00))),
                            _mm256_set1_epi16(static_cast<short>(kind)));
}

IDMINT_AVX2 inline __m256i load_units(const char16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Bytes a unit beyond one, counted in 16-bit lanes: one above 7F, one more
// above 7FF, two less for each unit that starts a pair (the pair's two units
// then count 3 + 3 - 2). A lane gains at most 2 a block, so the lanes are
// summed every 8192 blocks.
IDMINT_AVX2 std::size_t count_utf8(const char16_t* text, std::size_t length) {
  const __m256i one = units(1);
  std::size_t bytes = length, i = 0;
  while (length - i >= 16) {
    __m256i extra = _mm256_setzero_si256(), pairs = _mm256_setzero_si256();
    for (std::size_t k = 0; k < 8192 && length - i >= 16; ++k, i += 16) {
      const __m256i u = load_units(text + i);
      extra = _mm256_add_epi16(extra, _mm256_min_epu16(_mm256_subs_epu16(u, units(0x7F)), one));
      extra = _mm256_add_epi16(extra, _mm256_min_epu16(_mm256_subs_epu16(u, units(0x7FF)), one));
      const __m256i high = surrogate_kind(u, 0xD800);
      if (_mm256_testz_si256(high, high)) continue;
      pairs = _mm256_sub_epi16(
          pairs, _mm256_and_si256(high, surrogate_kind(load_units(text + i + 1), 0xDC00)));
    }
    alignas(32) std::int32_t sums[8];
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(sums),
        _mm256_madd_epi16(_mm256_sub_epi16(extra, _mm256_add_epi16(pairs, pairs)), one));
    for (const std::int32_t sum : sums) bytes += static_cast<std::size_t>(sum);
  }
  // The rest by the scalar count, which counts their one byte a unit again.
  return bytes + utf8_bytes(text + i, length - i) - (length - i);
}

// Length and UTF-8 bytes together while the text is ASCII, over aligned
// blocks (which never cross a page, so the units read around the text are
// mapped); from the first block that is not, its length and count apart.
__attribute__((no_sanitize("address"))) IDMINT_AVX2 std::size_t measure_utf16(const char16_t* text,
                                                                              std::size_t* length) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
  const char16_t* block = reinterpret_cast<const char16_t*>(address & ~std::uintptr_t{31});
  // Mask bits of the units at or after the text's start in the first block.
  std::uint32_t from = ~0u << (address & 31);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i above_ascii = _mm256_set1_epi16(static_cast<short>(0xFF80));
  for (;; block += 16, from = ~0u) {
    const __m256i u = _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
    const std::uint32_t ends =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(u, zero))) & from;
    const std::uint32_t wide = static_cast<std::uint32_t>(_mm256_movemask_epi8(
                                   _mm256_cmpeq_epi16(_mm256_and_si256(u, above_ascii), zero))) ^
                               ~0u;
    if (ends != 0 || (wide & from) != 0) break;
  }
  // Every unit before this block is ASCII; the rest is measured apart.
  const char16_t* rest = reinterpret_cast<std::uintptr_t>(block) < address ? text : block;
  const std::size_t before = static_cast<std::size_t>(rest - text);
  const std::size_t rest_length = length_utf16(rest);
  *length = before + rest_length;
  return before + count_utf8(rest, rest_length);
}

// Two groups of four units, their bytes in the 32-bit lanes of each half of
// `bytes`; writes up to 16 bytes past the second group's start.
IDMINT_AVX2 inline char* pack_groups(__m256i bytes, unsigned first, unsigned second, char* out) {
  const __m256i control = _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8_groups[first].control.data()))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8_groups[second].control.data())), 1);
  const __m256i packed = _mm256_shuffle_epi8(bytes, control);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  out += utf8_groups[first].bytes;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(packed, 1));
  return out + utf8_groups[second].bytes;
}

// Sixteen units' UTF-8 from their first two and last two bytes (16-bit
// lanes) and their byte counts, packed four units at a time. Each group's
// table index: n0 + 5 n1 per pair of units, then the pairs as p0 + 25 p1,
// which leaves groups 0 and 1 in the low half's first two 32-bit lanes and 2
// and 3 in the high half's.
IDMINT_AVX2 inline char* pack_units(__m256i first_two, __m256i last_two, __m256i count, char* out) {
  const __m256i pairs = _mm256_madd_epi16(count, _mm256_set1_epi32(0x00050001));
  alignas(32) std::uint32_t group[8];
  _mm256_store_si256(
      reinterpret_cast<__m256i*>(group),
      _mm256_madd_epi16(_mm256_packs_epi32(pairs, pairs), _mm256_set1_epi32(0x00190001)));
  // Units 0-3 and 8-11 in the low lanes, 4-7 and 12-15 in the high ones.
  const __m256i bytes_low = _mm256_unpacklo_epi16(first_two, last_two);
  const __m256i bytes_high = _mm256_unpackhi_epi16(first_two, last_two);
  out =
      pack_groups(_mm256_permute2x128_si256(bytes_low, bytes_high, 0x20), group[0], group[1], out);
  return pack_groups(_mm256_permute2x128_si256(bytes_low, bytes_high, 0x31), group[4], group[5],
                     out);
}

// The UTF-8 of the sixteen units at p, as p[-1] and p[16] pair them, worked
// out one 16-bit lane a unit. Advances out by at most 49 bytes (a last high
// unit gives four) and writes at most 55 past it: a group of four gives at
// most 13 bytes, and its store reaches 16 past its start.
IDMINT_AVX2 inline char* encode16(const char16_t* p, char* out) {
  const __m256i u = load_units(p), prev = load_units(p - 1), next = load_units(p + 1);
  const __m256i kind = units(0xFC00);
  const __m256i high = _mm256_cmpeq_epi16(_mm256_and_si256(u, kind), units(0xD800));
  const __m256i low = _mm256_cmpeq_epi16(_mm256_and_si256(u, kind), units(0xDC00));
  const __m256i pair_high =
      _mm256_and_si256(high, _mm256_cmpeq_epi16(_mm256_and_si256(next, kind), units(0xDC00)));
  const __m256i pair_low =
      _mm256_and_si256(low, _mm256_cmpeq_epi16(_mm256_and_si256(prev, kind), units(0xD800)));
  const __m256i lone =
      _mm256_andnot_si256(_mm256_or_si256(pair_high, pair_low), _mm256_or_si256(high, low));
  const __m256i c = _mm256_blendv_epi8(u, units(0xFFFD), lone);
  const __m256i upto7f = _mm256_cmpeq_epi16(_mm256_min_epu16(c, units(0x7F)), c);
  const __m256i upto7ff = _mm256_cmpeq_epi16(_mm256_min_epu16(c, units(0x7FF)), c);
  const __m256i low6 = units(0x3F), mark = units(0x80);
  const __m256i last = _mm256_or_si256(_mm256_and_si256(c, low6), mark);
  const __m256i middle = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(c, 6), low6), mark);
  // A pair's code point less 0x10000, in the high unit's ten bits plus 0x40
  // (its bits 10 and up) and the low unit's ten.
  const __m256i top = _mm256_add_epi16(_mm256_and_si256(u, units(0x3FF)), units(0x40));
  const __m256i bottom = _mm256_and_si256(next, units(0x3FF));
  __m256i b0 = _mm256_or_si256(_mm256_srli_epi16(c, 12), units(0xE0));
  b0 = _mm256_blendv_epi8(b0, _mm256_or_si256(_mm256_srli_epi16(c, 6), units(0xC0)), upto7ff);
  b0 = _mm256_blendv_epi8(b0, c, upto7f);
  b0 = _mm256_blendv_epi8(b0, _mm256_or_si256(_mm256_srli_epi16(top, 8), units(0xF0)), pair_high);
  __m256i b1 = _mm256_blendv_epi8(middle, last, upto7ff);
  b1 = _mm256_blendv_epi8(
      b1, _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(top, 2), low6), mark), pair_high);
  const __m256i b2 = _mm256_blendv_epi8(
      last,
      _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(top, units(3)), 4),
                                      _mm256_srli_epi16(bottom, 6)),
                      mark),
      pair_high);
  const __m256i b3 = _mm256_or_si256(_mm256_and_si256(next, low6), mark);
  // Bytes a unit: 3, one less up to 7FF, one less again up to 7F, 4 for a
  // pair's high unit and none for its low one.
  const __m256i count = _mm256_andnot_si256(
      pair_low,
      _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(units(3), upto7f), upto7ff), pair_high));
  return pack_units(_mm256_or_si256(b0, _mm256_slli_epi16(b1, 8)),
                    _mm256_or_si256(b2, _mm256_slli_epi16(b3, 8)), count, out);
}

// Sixteen units below U+0800, not all ASCII: each unit's one or two bytes
// in its 16-bit lane, packed by the table of ASCII lanes. Writes 16 bytes
// past the last byte's start.
IDMINT_AVX2 inline char* two_byte16(__m256i u, char* out) {
  const __m256i ascii = _mm256_cmpgt_epi16(units(0x80), u);
  const __m256i pair = _mm256_or_si256(
      _mm256_or_si256(_mm256_srli_epi16(u, 6), units(0xC0)),
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(u, units(0x3F)), 8), units(0x8000)));
  const __m256i lanes = _mm256_blendv_epi8(pair, u, ascii);
  // Bits 0-7 for the low eight lanes, 16-23 for the rest.
  const auto mask = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_packs_epi16(ascii, _mm256_setzero_si256())));
  const utf8_pairs& first = utf8_pair_packs[mask & 0xFF];
  const utf8_pairs& second = utf8_pair_packs[(mask >> 16) & 0xFF];
  const __m256i control = _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(first.control.data()))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(second.control.data())), 1);
  const __m256i packed = _mm256_shuffle_epi8(lanes, control);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  out += first.bytes;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(packed, 1));
  return out + second.bytes;
}

// Sixteen units of U+0800 and up, none a surrogate: three bytes each, laid
// out by fixed shuffles from the first two bytes of each unit and the last.
// Writes 48 bytes.
IDMINT_AVX2 inline char* three_byte16(__m256i u, char* out) {
  const __m256i low6 = units(0x3F);
  const __m256i first_two = _mm256_or_si256(
      _mm256_or_si256(_mm256_srli_epi16(u, 12), units(0xE0)),
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(u, 6), low6), 8),
                      units(0x8000)));
  const __m256i last = _mm256_or_si256(_mm256_and_si256(u, low6), units(0x80));
  // Byte j of a lane's 24 is byte j % 3 of unit j / 3.
  const __m256i front_two = _mm256_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10,
                                             0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10);
  const __m256i front_last =
      _mm256_setr_epi8(-1, -1, 0, -1, -1, 2, -1, -1, 4, -1, -1, 6, -1, -1, 8, -1, -1, -1, 0, -1, -1,
                       2, -1, -1, 4, -1, -1, 6, -1, -1, 8, -1);
  const __m256i back_two =
      _mm256_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, 11, -1, 12,
                       13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i back_last =
      _mm256_setr_epi8(-1, 10, -1, -1, 12, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, -1,
                       -1, 12, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i front = _mm256_or_si256(_mm256_shuffle_epi8(first_two, front_two),
                                        _mm256_shuffle_epi8(last, front_last));
  const __m256i back = _mm256_or_si256(_mm256_shuffle_epi8(first_two, back_two),
                                       _mm256_shuffle_epi8(last, back_last));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(front));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_castsi256_si128(back));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm256_extracti128_si256(front, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 40), _mm256_extracti128_si256(back, 1));
  return out + 48;
}

// Sixteen units with no surrogate, one to three bytes each: encode16
// without the pairs. Advances out by at most 48 bytes and writes at most 52
// past it.
IDMINT_AVX2 inline char* one_to_three16(__m256i u, __m256i upto7ff, char* out) {
  const __m256i upto7f = _mm256_cmpeq_epi16(_mm256_min_epu16(u, units(0x7F)), u);
  const __m256i low6 = units(0x3F), mark = units(0x80);
  const __m256i last = _mm256_or_si256(_mm256_and_si256(u, low6), mark);
  const __m256i middle = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(u, 6), low6), mark);
  __m256i b0 = _mm256_or_si256(_mm256_srli_epi16(u, 12), units(0xE0));
  b0 = _mm256_blendv_epi8(b0, _mm256_or_si256(_mm256_srli_epi16(u, 6), units(0xC0)), upto7ff);
  b0 = _mm256_blendv_epi8(b0, u, upto7f);
  const __m256i b1 = _mm256_blendv_epi8(middle, last, upto7ff);
  // Bytes a unit: 3, one less up to 7FF, one less again up to 7F.
  const __m256i count = _mm256_add_epi16(_mm256_add_epi16(units(3), upto7f), upto7ff);
  return pack_units(_mm256_or_si256(b0, _mm256_slli_epi16(b1, 8)), last, count, out);
}

// Sixteen units by their class: all below U+0800, all three bytes long, or
// anything (pairs and unpaired surrogates included).
IDMINT_AVX2 inline char* encode_block16(const char16_t* p, char* out) {
  const __m256i u = load_units(p);
  const __m256i upto7ff = _mm256_cmpeq_epi16(_mm256_min_epu16(u, units(0x7FF)), u);
  if (_mm256_movemask_epi8(upto7ff) == -1) return two_byte16(u, out);
  const __m256i surrogate = _mm256_cmpeq_epi16(_mm256_and_si256(u, units(0xF800)), units(0xD800));
  if (_mm256_testz_si256(_mm256_or_si256(upto7ff, surrogate), _mm256_set1_epi8(-1))) {
    return three_byte16(u, out);
  }
  if (_mm256_testz_si256(surrogate, surrogate)) return one_to_three16(u, upto7ff, out);
  return encode16(p, out);
}

IDMINT_AVX2 void to_utf8(const char16_t* text, std::size_t length, char* out, std::size_t bytes) {
  const char16_t* const end = text + length;
  char* const out_end = out + bytes;
  // The first character alone, so that every step may read the unit before it.
  out = encode_range(text, text + 1, out);
  const char16_t* p = text + 1;
  while (end - p >= 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
    if (_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_set1_epi16(static_cast<short>(0xFF80)))) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
      out += 32;
      p += 32;
      continue;
    }
    if (out_end - out < 49 + 55) break;
    out = encode_block16(p, out);
    out = encode_block16(p + 16, out);
    p += 32;
  }
  finish_utf8(p, end, out);
}

// The copies of ASCII text, vectorised for this path by the compiler.
IDMINT_AVX2 wide_string widen_ascii(const unsigned char* text, std::size_t length) {
  return wide_string(text, text + length);
}
IDMINT_AVX2 narrow_string narrow_ascii(const char16_t* text, std::size_t length) {
  return narrow_string(text, text + length);
}

}  // namespace

const paths avx2_paths = {
    "avx2",      measure_utf8_by_length<count_utf16>, to_utf16, measure_utf16, to_utf8, widen_ascii,
    narrow_ascii};

}  // namespace idmint::utf

#endif
