// The SSE4.1 path (SSSE3 shuffles and SSE4.1 lane widening and blends), 16
// bytes or 8 units a step. UTF-8 is decoded four bytes at a time, one lane
// for each byte: a lane holding a lead byte gives its character's unit (a
// four-byte lead its high surrogate, the lane after it the low one), and the
// lanes that give a unit are packed together.
#include "util/text/utf_conversion_paths.h"

#if defined(__x86_64__) || defined(__i386__)

#include "util/text/utf_vector_common.h"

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

IDMINT_SSE41 inline __m128i widen4(const unsigned char* p) {
  int bytes;
  std::memcpy(&bytes, p, 4);
  return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
}

// For each 4-bit mask, the pshufb control that packs the 32-bit lanes it keeps.
constexpr std::array<std::array<std::uint8_t, 16>, 16> make_pack_lanes4() {
  std::array<std::array<std::uint8_t, 16>, 16> table{};
  for (unsigned mask = 0; mask < 16; ++mask) {
    unsigned n = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
      if (!((mask >> lane) & 1)) continue;
      for (unsigned b = 0; b < 4; ++b)
        table[mask][4 * n + b] = static_cast<std::uint8_t>(4 * lane + b);
      ++n;
    }
    for (unsigned k = 4 * n; k < 16; ++k) table[mask][k] = 0x80;
  }
  return table;
}
constexpr std::array<std::array<std::uint8_t, 16>, 16> pack_lanes4 = make_pack_lanes4();

// The units of the characters that start in the four bytes at p, and the low
// surrogate owed to a four-byte lead at p[-1]. Reads p[-1] to p[6]; writes
// four units at out.
IDMINT_SSE41 inline char16_t* decode4(const unsigned char* p, char16_t* out) {
  const __m128i prev = widen4(p - 1), b0 = widen4(p), b1 = widen4(p + 1), b2 = widen4(p + 2);
  const __m128i low6 = _mm_set1_epi32(0x3F);
  const __m128i lead = _mm_cmpgt_epi32(b0, _mm_set1_epi32(0xBF));
  const __m128i lead3 = _mm_cmpgt_epi32(b0, _mm_set1_epi32(0xDF));
  const __m128i lead4 = _mm_cmpgt_epi32(b0, _mm_set1_epi32(0xEF));
  const __m128i low_lane = _mm_cmpgt_epi32(prev, _mm_set1_epi32(0xEF));
  const __m128i ascii = _mm_cmplt_epi32(b0, _mm_set1_epi32(0x80));
  const __m128i t1 = _mm_and_si128(b1, low6), t2 = _mm_and_si128(b2, low6);
  const __m128i two = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(b0, _mm_set1_epi32(0x1F)), 6), t1);
  const __m128i three =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(b0, _mm_set1_epi32(0x0F)), 12),
                                _mm_slli_epi32(t1, 6)),
                   t2);
  const __m128i high = _mm_add_epi32(
      _mm_set1_epi32(0xD7C0),
      _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(b0, _mm_set1_epi32(7)), 8),
                                _mm_slli_epi32(t1, 2)),
                   _mm_srli_epi32(t2, 4)));
  const __m128i low =
      _mm_or_si128(_mm_or_si128(_mm_set1_epi32(0xDC00),
                                _mm_slli_epi32(_mm_and_si128(b1, _mm_set1_epi32(0x0F)), 6)),
                   t2);
  __m128i unit = _mm_blendv_epi8(b0, two, lead);
  unit = _mm_blendv_epi8(unit, three, lead3);
  unit = _mm_blendv_epi8(unit, high, lead4);
  unit = _mm_blendv_epi8(unit, low, low_lane);
  const int keep =
      _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_or_si128(ascii, lead), low_lane)));
  const __m128i packed = _mm_shuffle_epi8(
      unit, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pack_lanes4[keep].data())));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi32(packed, packed));
  return out + __builtin_popcount(static_cast<unsigned>(keep));
}

IDMINT_SSE41 void to_utf16(const unsigned char* s, std::size_t length, char16_t* out,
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
      out = decode4(p, out);
      out = decode4(p + 4, out);
      out = decode4(p + 8, out);
      out = decode4(p + 12, out);
    }
    p += 16;
  }
  // The rest by the same steps, on a copy that keeps the byte before it and
  // is padded with zeros, into scratch units of which the result's remaining
  // ones are kept. The loop leaves fewer than 19 bytes, or fewer than 16
  // units and so at most 3 + 15 * 3 bytes.
  constexpr std::size_t most_left = 48;
  const std::size_t left = static_cast<std::size_t>(end - p);
  if (left < 8 || left > most_left) {
    finish_well_formed(p, end, out);
    return;
  }
  unsigned char tail[1 + most_left + 4 + 3] = {};
  tail[0] = p[-1];
  std::memcpy(tail + 1, p, left);
  char16_t scratch[most_left + 4];
  char16_t* w = scratch;
  for (std::size_t k = 0; k < left; k += 4) w = decode4(tail + 1 + k, w);
  std::memcpy(out, scratch, static_cast<std::size_t>(out_end - out) * sizeof(char16_t));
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

IDMINT_SSE41 inline __m128i widen_units4(const char16_t* p) {
  return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The UTF-8 of the four units at p, as p[-1] and p[4] pair them; writes up to
// 16 bytes at out.
IDMINT_SSE41 inline char* encode4(const char16_t* p, char* out) {
  const __m128i u = widen_units4(p), prev = widen_units4(p - 1), next = widen_units4(p + 1);
  const __m128i kind = _mm_set1_epi32(0xFC00);
  const __m128i high = _mm_cmpeq_epi32(_mm_and_si128(u, kind), _mm_set1_epi32(0xD800));
  const __m128i low = _mm_cmpeq_epi32(_mm_and_si128(u, kind), _mm_set1_epi32(0xDC00));
  const __m128i pair_high =
      _mm_and_si128(high, _mm_cmpeq_epi32(_mm_and_si128(next, kind), _mm_set1_epi32(0xDC00)));
  const __m128i pair_low =
      _mm_and_si128(low, _mm_cmpeq_epi32(_mm_and_si128(prev, kind), _mm_set1_epi32(0xD800)));
  const __m128i lone = _mm_andnot_si128(_mm_or_si128(pair_high, pair_low), _mm_or_si128(high, low));
  const __m128i c = _mm_blendv_epi8(u, _mm_set1_epi32(0xFFFD), lone);
  const __m128i low6 = _mm_set1_epi32(0x3F), mark = _mm_set1_epi32(0x80);
  const __m128i ge80 = _mm_cmpgt_epi32(c, _mm_set1_epi32(0x7F));
  const __m128i ge800 = _mm_cmpgt_epi32(c, _mm_set1_epi32(0x7FF));
  const __m128i last = _mm_or_si128(_mm_and_si128(c, low6), mark);
  const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 6), low6), mark);
  const __m128i two = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(c, 6), _mm_set1_epi32(0xC0)),
                                   _mm_slli_epi32(last, 8));
  const __m128i three =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_srli_epi32(c, 12), _mm_set1_epi32(0xE0)),
                                _mm_slli_epi32(middle, 8)),
                   _mm_slli_epi32(last, 16));
  const __m128i cp =
      _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(_mm_and_si128(u, _mm_set1_epi32(0x3FF)), 10),
                                  _mm_and_si128(next, _mm_set1_epi32(0x3FF))),
                    _mm_set1_epi32(0x10000));
  const __m128i four = _mm_or_si128(
      _mm_or_si128(
          _mm_or_si128(_mm_srli_epi32(cp, 18), _mm_set1_epi32(0xF0)),
          _mm_slli_epi32(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(cp, 12), low6), mark), 8)),
      _mm_or_si128(
          _mm_slli_epi32(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(cp, 6), low6), mark), 16),
          _mm_slli_epi32(_mm_or_si128(_mm_and_si128(cp, low6), mark), 24)));
  __m128i bytes = _mm_blendv_epi8(c, two, ge80);
  bytes = _mm_blendv_epi8(bytes, three, ge800);
  bytes = _mm_blendv_epi8(bytes, four, pair_high);
  // Bytes per lane: 1, 2 or 3, 4 for a pair's high unit, 0 for its low one.
  const __m128i count = _mm_add_epi32(
      _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(1), ge80), ge800), pair_high),
      _mm_and_si128(pair_low, _mm_set1_epi32(-3)));
  const __m128i spread =
      _mm_shuffle_epi8(count, _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
  const unsigned keep = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpgt_epi8(spread, _mm_setr_epi8(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3))));
  const __m128i packed = _mm_shuffle_epi8(
      bytes, _mm_set_epi64x(static_cast<long long>(pack8[keep >> 8] + 0x0808080808080808ull),
                            static_cast<long long>(pack8[keep & 0xFF])));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  out += __builtin_popcount(keep & 0xFF);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_srli_si128(packed, 8));
  return out + __builtin_popcount(keep >> 8);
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
    if (out_end - out < 64) break;
    out = encode4(p, out);
    out = encode4(p + 4, out);
    out = encode4(p + 8, out);
    out = encode4(p + 12, out);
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
