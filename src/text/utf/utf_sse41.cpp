// The SSE4.1 path (SSSE3 shuffles and SSE4.1 lane widening and blends), 16
// bytes or 8 units a step. UTF-8 is decoded eight bytes at a time, one 16-bit
// lane for each byte: a lane holding a lead byte gives its character's unit
// (a four-byte lead its high surrogate, the lane after it the low one), and
// the lanes that give a unit are packed together.
#include "text/utf/utf_conversion_paths.h"

#if defined(__x86_64__) || defined(__i386__)

#include "text/utf/utf_vector_common.h"

#include <immintrin.h>

#include <cstring>

#define IDMINT_SSE41 __attribute__((target("sse4.1")))

namespace idmint::utf {

namespace {

IDMINT_SSE41 inline std::uint64_t in_range(__m128i x, int lo, int hi) {
  const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(lo)));
  const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, span), d)));
}

IDMINT_SSE41 inline std::uint64_t equal(__m128i x, int value) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(value)))));
}

IDMINT_SSE41 inline void classify16(__m128i x, int shift, utf8_classes& c) {
  c.continuation |= in_range(x, 0x80, 0xBF) << shift;
  c.lead2 |= in_range(x, 0xC2, 0xDF) << shift;
  c.lead3 |= in_range(x, 0xE0, 0xEF) << shift;
  c.lead4 |= in_range(x, 0xF0, 0xF4) << shift;
  c.invalid |= (in_range(x, 0xC0, 0xC1) | in_range(x, 0xF5, 0xFF)) << shift;
  c.e0 |= equal(x, 0xE0) << shift;
  c.ed |= equal(x, 0xED) << shift;
  c.f0 |= equal(x, 0xF0) << shift;
  c.f4 |= equal(x, 0xF4) << shift;
  c.below_a0 |= in_range(x, 0x80, 0x9F) << shift;
  c.below_90 |= in_range(x, 0x80, 0x8F) << shift;
}

IDMINT_SSE41 bool count_utf16(const unsigned char* s, std::size_t length, std::size_t* units) {
  utf8_carry carry;
  std::size_t n = 0, i = 0;
  for (; length - i >= 64; i += 64) {
    const __m128i* p = reinterpret_cast<const __m128i*>(s + i);
    const __m128i x0 = _mm_loadu_si128(p), x1 = _mm_loadu_si128(p + 1);
    const __m128i x2 = _mm_loadu_si128(p + 2), x3 = _mm_loadu_si128(p + 3);
    if (carry.need == 0 &&
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(x0, x1), _mm_or_si128(x2, x3))) == 0) {
      n += 64;
      continue;
    }
    utf8_classes c{};
    classify16(x0, 0, c);
    classify16(x1, 16, c);
    classify16(x2, 32, c);
    classify16(x3, 48, c);
    if (utf8_errors(c, carry) != 0) return false;
    n += utf16_units(c, ~std::uint64_t{0});
  }
  if (i == length) {
    if (carry.need != 0) return false;
  } else {
    // The last bytes as one more block, padded with zeros: a zero byte is no
    // continuation, so a sequence cut by the end shows as an error.
    alignas(16) unsigned char tail[64] = {};
    std::memcpy(tail, s + i, length - i);
    const __m128i* t = reinterpret_cast<const __m128i*>(tail);
    utf8_classes c{};
    classify16(_mm_load_si128(t), 0, c);
    classify16(_mm_load_si128(t + 1), 16, c);
    classify16(_mm_load_si128(t + 2), 32, c);
    classify16(_mm_load_si128(t + 3), 48, c);
    if (utf8_errors(c, carry) != 0) return false;
    n += utf16_units(c, (std::uint64_t{1} << (length - i)) - 1);
  }
  *units = n;
  return true;
}

IDMINT_SSE41 inline __m128i widen8(const unsigned char* p) {
  return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

IDMINT_SSE41 inline __m128i units(int value) {
  return _mm_set1_epi16(static_cast<short>(value));
}

// The units of the characters that start in the eight bytes at p, and the
// low surrogate owed to a four-byte lead at p[-1], one 16-bit lane a byte.
// Reads p[-1] to p[9]; writes eight units at out.
IDMINT_SSE41 inline char16_t* decode8(const unsigned char* p, char16_t* out) {
  const __m128i prev = widen8(p - 1), b0 = widen8(p), b1 = widen8(p + 1), b2 = widen8(p + 2);
  const __m128i lead = _mm_cmpgt_epi16(b0, units(0xBF));
  const __m128i lead3 = _mm_cmpgt_epi16(b0, units(0xDF));
  const __m128i lead4 = _mm_cmpgt_epi16(b0, units(0xEF));
  const __m128i low_lane = _mm_cmpgt_epi16(prev, units(0xEF));
  const __m128i ascii = _mm_cmplt_epi16(b0, units(0x80));
  const __m128i t1 = _mm_and_si128(b1, units(0x3F)), t2 = _mm_and_si128(b2, units(0x3F));
  const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b0, units(0x1F)), 6), t1);
  const __m128i three =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi16(b0, 12), _mm_slli_epi16(t1, 6)), t2);
  const __m128i high = _mm_add_epi16(
      units(0xD7C0), _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(b0, units(7)), 8),
                                               _mm_slli_epi16(t1, 2)),
                                  _mm_srli_epi16(t2, 4)));
  const __m128i low = _mm_or_si128(
      _mm_or_si128(units(0xDC00), _mm_slli_epi16(_mm_and_si128(b1, units(0x0F)), 6)), t2);
  __m128i unit = _mm_blendv_epi8(b0, two, lead);
  unit = _mm_blendv_epi8(unit, three, lead3);
  unit = _mm_blendv_epi8(unit, high, lead4);
  unit = _mm_blendv_epi8(unit, low, low_lane);
  const auto keep = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(
                        _mm_or_si128(_mm_or_si128(ascii, lead), low_lane), _mm_setzero_si128()))) &
                    0xFF;
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(
          unit, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pack_units8[keep].data()))));
  return out + __builtin_popcount(keep);
}

IDMINT_SSE41 bool to_utf16(const unsigned char* s, std::size_t length, char16_t* out,
                           std::size_t units) {
  const unsigned char* const end = s + length;
  char16_t* const out_end = out + units;
  // The first character alone, so that every step may read the byte before it.
  const unsigned char* p = s;
  if (*p < 0x80) {
    *out++ = *p++;
  } else {
    p += decode_sequence(p, out);
  }
  while (end - p >= 19 && out_end - out >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(x) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtepu8_epi16(x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8),
                       _mm_cvtepu8_epi16(_mm_srli_si128(x, 8)));
      out += 16;
    } else {
      out = decode8(p, out);
      out = decode8(p + 8, out);
    }
    p += 16;
  }
  // The loop leaves fewer than 19 bytes, or fewer than 16 units and so at
  // most 3 + 15 * 3 bytes.
  finish_by_steps<8, 48, decode8>(p, end, out, static_cast<std::size_t>(out_end - out));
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

IDMINT_SSE41 std::size_t count_utf8(const char16_t* text, std::size_t length) {
  std::size_t bytes = 0, i = 0;
  for (; length - i >= 8; i += 8) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (_mm_testz_si128(u, _mm_set1_epi16(static_cast<short>(0xFF80)))) {
      bytes += 8;
      continue;
    }
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
    const __m128i upto7f = _mm_cmpeq_epi16(_mm_min_epu16(u, _mm_set1_epi16(0x7F)), u);
    const __m128i upto7ff = _mm_cmpeq_epi16(_mm_min_epu16(u, _mm_set1_epi16(0x7FF)), u);
    const __m128i pairs = _mm_and_si128(surrogate_kind(u, 0xD800), surrogate_kind(next, 0xDC00));
    // Each mask bit pair is one unit: 3 bytes each, less one per unit up to
    // 7FF, one more up to 7F, two per pair.
    bytes += 24 - static_cast<std::size_t>(
                      __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(upto7f))) +
                      __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(upto7ff))) +
                      2 * __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(pairs)))) /
                      2;
  }
  return bytes + utf8_bytes(text + i, length - i);
}

IDMINT_SSE41 inline __m128i load_units(const char16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One group of four units, their bytes in the 32-bit lanes of `bytes`;
// writes 16 bytes at out.
IDMINT_SSE41 inline char* pack_group(__m128i bytes, unsigned group, char* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                               utf8_groups[group].control.data()))));
  return out + utf8_groups[group].bytes;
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
  // Each group's table index: n0 + 5 n1 per pair of units, then p0 + 25 p1.
  const __m128i pairs = _mm_madd_epi16(count, _mm_set1_epi32(0x00050001));
  const __m128i groups = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set1_epi32(0x00190001));
  const __m128i first_two = _mm_or_si128(b0, _mm_slli_epi16(b1, 8));
  const __m128i last_two = _mm_or_si128(b2, _mm_slli_epi16(b3, 8));
  out = pack_group(_mm_unpacklo_epi16(first_two, last_two),
                   static_cast<unsigned>(_mm_cvtsi128_si32(groups)), out);
  return pack_group(_mm_unpackhi_epi16(first_two, last_two),
                    static_cast<unsigned>(_mm_extract_epi32(groups, 1)), out);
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
    out = encode8(p, out);
    out = encode8(p + 8, out);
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
