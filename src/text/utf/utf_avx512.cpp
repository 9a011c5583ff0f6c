// The AVX-512 paths, 64 bytes or 32 units a step. UTF-8 is counted without
// checking and checked while converted. With F and BW only, it is decoded
// sixteen bytes at a time, one 32-bit lane a byte, the lanes that give a unit
// packed by compress; with VBMI and VBMI2, up to 32 units a step, each
// gathered from its bytes by byte permutes. UTF-16 to UTF-8 packs its bytes
// by the AVX2 path's shuffles, or with VBMI2 by compress.
// GCC 12 builds AVX-512 values from its own _mm512_undefined_* and then
// reports them as uninitialised inside its headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "text/utf/utf_conversion_paths.h"

#if defined(__x86_64__) || defined(__i386__)

#include "text/utf/utf_vector_common.h"

#include <immintrin.h>

#include <cstring>

#define IDMINT_AVX512 __attribute__((target("avx512f,avx512bw,avx2,popcnt")))
#define IDMINT_VBMI2 \
  __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt")))

namespace idmint::utf {

namespace {

// Units of UTF-8 as if well formed, unchecked, with the terminator found in
// the same pass: one for every byte that is no continuation byte, one more
// for every four-byte lead. The blocks are aligned: they never cross a page,
// so the bytes read around the text are mapped, though the sanitizer would
// take them for overflows.
__attribute__((no_sanitize("address"))) IDMINT_AVX512 bool measure_utf8(const unsigned char* s,
                                                                        std::size_t* length,
                                                                        std::size_t* units) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(s);
  const unsigned char* block =
      reinterpret_cast<const unsigned char*>(address & ~std::uintptr_t{63});
  std::uint64_t in_text = ~std::uint64_t{0} << (address & 63);
  std::uint64_t high = 0;
  std::size_t n = 0;
  for (;; block += 64, in_text = ~std::uint64_t{0}) {
    // Plain ASCII four blocks at a time, in 256-byte groups of one page.
    while ((reinterpret_cast<std::uintptr_t>(block) & 255) == 0 && in_text == ~std::uint64_t{0}) {
      const __m512i a = _mm512_load_si512(block), b = _mm512_load_si512(block + 64);
      const __m512i c = _mm512_load_si512(block + 128), d = _mm512_load_si512(block + 192);
      const __m512i low = _mm512_min_epu8(_mm512_min_epu8(a, b), _mm512_min_epu8(c, d));
      const __m512i any = _mm512_or_si512(_mm512_or_si512(a, b), _mm512_or_si512(c, d));
      if (_mm512_testn_epi8_mask(low, low) != 0 || _mm512_movepi8_mask(any) != 0) break;
      n += 256;
      block += 256;
    }
    const __m512i x = _mm512_load_si512(block);
    const std::uint64_t zeros = _mm512_testn_epi8_mask(x, x) & in_text;
    // The text's bytes in this block: up to the terminator, if it is here.
    const std::uint64_t present = zeros != 0 ? in_text & ((zeros & (0 - zeros)) - 1) : in_text;
    const std::uint64_t starts = _mm512_cmpgt_epi8_mask(x, _mm512_set1_epi8(-65));
    const std::uint64_t lead4 =
        _mm512_cmpge_epu8_mask(x, _mm512_set1_epi8(static_cast<char>(0xF0)));
    high |= _mm512_movepi8_mask(x) & present;
    n += static_cast<std::size_t>(__builtin_popcountll(starts & present) +
                                  __builtin_popcountll(lead4 & present));
    if (zeros != 0) {
      *length = static_cast<std::size_t>(block + __builtin_ctzll(zeros) - s);
      *units = n;
      return n != 0 && (n != *length || high == 0);
    }
  }
}

// The published check of Keiser and Lemire (see utf_vector_common.h), on
// the 64 bytes at p, given the three before.
IDMINT_AVX512 inline __m512i table16(const std::array<char, 16>& table) {
  return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

IDMINT_AVX512 inline __m512i errors_of(__m512i x, __m512i prev1, __m512i prev2, __m512i prev3) {
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i high1 = _mm512_and_si512(_mm512_srli_epi16(prev1, 4), nibble);
  const __m512i high0 = _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble);
  const __m512i special = _mm512_ternarylogic_epi32(
      _mm512_shuffle_epi8(table16(check::byte1_high), high1),
      _mm512_shuffle_epi8(table16(check::byte1_low), _mm512_and_si512(prev1, nibble)),
      _mm512_shuffle_epi8(table16(check::byte2_high), high0), 0x80);
  // High bit where a lead two back is E0 or above, or three back F0 or above.
  const __m512i third = _mm512_subs_epu8(prev2, _mm512_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m512i fourth = _mm512_subs_epu8(prev3, _mm512_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m512i must_continue = _mm512_ternarylogic_epi32(
      third, fourth, _mm512_set1_epi8(static_cast<char>(0x80)), 0xA8);  // (a | b) & c
  return _mm512_xor_si512(special, must_continue);
}

IDMINT_AVX512 inline __m512i errors_at(const unsigned char* p) {
  return errors_of(_mm512_loadu_si512(p), _mm512_loadu_si512(p - 1), _mm512_loadu_si512(p - 2),
                   _mm512_loadu_si512(p - 3));
}

// The bytes of the 64 at p that `present` keeps, and the three before each:
// the lanes left out read as zeros, which give no errors.
IDMINT_AVX512 inline __m512i errors_in(const unsigned char* p, std::uint64_t present) {
  return errors_of(_mm512_maskz_loadu_epi8(present, p), _mm512_maskz_loadu_epi8(present, p - 1),
                   _mm512_maskz_loadu_epi8(present, p - 2),
                   _mm512_maskz_loadu_epi8(present, p - 3));
}

// The check of the conversions below: each byte once, in 64-byte pieces
// from `checked`, ahead of the bytes converted, which start at or after it.
struct utf8_check {
  const unsigned char* checked;
  __m512i errors;
  bool cut_before;  // a sequence cut short by a stretch of ASCII let through

  // Checks up to p + 64 at least; false if that would read past end.
  IDMINT_AVX512 bool cover(const unsigned char* p, const unsigned char* end) {
    if (checked >= p + 64) return true;
    if (end - checked < 64) return false;
    errors = _mm512_or_si512(errors, errors_at(checked));
    checked += 64;
    return true;
  }
  // Lets through the bytes up to p + 64, all ASCII: only a sequence cut
  // short before them could be wrong there.
  IDMINT_AVX512 void pass_ascii(const unsigned char* p) {
    if (checked >= p + 64) return;
    cut_before = cut_before || checked[-1] >= 0xC0 || checked[-2] >= 0xE0 || checked[-3] >= 0xF0;
    checked = p + 64;
  }
  // Whether the text, from the first byte checked here to end, is well
  // formed: the last bytes read through a mask, not copied (on a short text
  // the copy cost more than the check), and no sequence cut short by the
  // end (the check starts three bytes into the text at least).
  IDMINT_AVX512 bool passed(const unsigned char* end) const {
    if (cut_before) return false;
    __m512i all = errors;
    const unsigned char* p = checked;
    for (; end - p >= 64; p += 64) all = _mm512_or_si512(all, errors_at(p));
    if (p < end) all = _mm512_or_si512(all, errors_in(p, (std::uint64_t{1} << (end - p)) - 1));
    return _mm512_test_epi64_mask(all, all) == 0 && end[-1] < 0xC0 && end[-2] < 0xE0 &&
           end[-3] < 0xF0;
  }
};

// The 64 bytes x at p widened, if they are ASCII, and p and out moved on.
IDMINT_AVX512 inline bool take_ascii(__m512i x, utf8_check& check, const unsigned char*& p,
                                     char16_t*& out) {
  if (_mm512_movepi8_mask(x) != 0) return false;
  check.pass_ascii(p);
  _mm512_storeu_si512(out, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(x)));
  _mm512_storeu_si512(out + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(x, 1)));
  out += 64;
  p += 64;
  return true;
}

IDMINT_AVX512 inline __m512i widen16(const unsigned char* p) {
  return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

IDMINT_AVX512 inline __m512i lanes(int value) {
  return _mm512_set1_epi32(value);
}

// The units of the characters that start in the sixteen bytes at p, and the
// low surrogate owed to a four-byte lead at p[-1], one 32-bit lane a byte.
// Reads p[-1] to p[17]; writes sixteen units at out.
IDMINT_AVX512 inline char16_t* decode16(const unsigned char* p, char16_t* out) {
  const __m512i prev = widen16(p - 1), b0 = widen16(p), b1 = widen16(p + 1), b2 = widen16(p + 2);
  const __mmask16 lead = _mm512_cmpgt_epu32_mask(b0, lanes(0xBF));
  const __mmask16 lead3 = _mm512_cmpgt_epu32_mask(b0, lanes(0xDF));
  const __mmask16 lead4 = _mm512_cmpgt_epu32_mask(b0, lanes(0xEF));
  const __mmask16 low_lane = _mm512_cmpgt_epu32_mask(prev, lanes(0xEF));
  const __mmask16 ascii = _mm512_cmplt_epu32_mask(b0, lanes(0x80));
  const __m512i t1 = _mm512_and_si512(b1, lanes(0x3F)), t2 = _mm512_and_si512(b2, lanes(0x3F));
  const __m512i two = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(b0, lanes(0x1F)), 6), t1);
  const __m512i three =
      _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(b0, lanes(0x0F)), 12),
                                      _mm512_slli_epi32(t1, 6)),
                      t2);
  const __m512i high = _mm512_add_epi32(
      lanes(0xD7C0),
      _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(b0, lanes(7)), 8),
                                      _mm512_slli_epi32(t1, 2)),
                      _mm512_srli_epi32(t2, 4)));
  const __m512i low = _mm512_or_si512(
      _mm512_or_si512(lanes(0xDC00), _mm512_slli_epi32(_mm512_and_si512(b1, lanes(0x0F)), 6)), t2);
  __m512i unit = _mm512_mask_mov_epi32(b0, lead, two);
  unit = _mm512_mask_mov_epi32(unit, lead3, three);
  unit = _mm512_mask_mov_epi32(unit, lead4, high);
  unit = _mm512_mask_mov_epi32(unit, low_lane, low);
  const __mmask16 keep = ascii | lead | low_lane;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm512_cvtepi32_epi16(_mm512_maskz_compress_epi32(keep, unit)));
  return out + __builtin_popcount(keep);
}

// 64 bytes of two-byte characters into 32 units.
IDMINT_AVX512 inline __m512i two_byte32(__m512i x) {
  return _mm512_ternarylogic_epi32(
      _mm512_slli_epi16(x, 6), _mm512_set1_epi16(0x07C0),
      _mm512_and_si512(_mm512_srli_epi16(x, 8), _mm512_set1_epi16(0x3F)), 0xEA);
}

// Sixteen three-byte characters, the first 48 of the 64 bytes x, into their
// units: four 12-byte windows, one a 128-bit lane, each character spread
// into a 32-bit lane (last byte lowest) and its bits picked in place.
IDMINT_AVX512 inline __m256i three_byte16(__m512i x) {
  const __m512i windows = _mm512_permutexvar_epi32(
      _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12), x);
  const __m512i spread =
      _mm512_broadcast_i32x4(_mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1));
  const __m512i l = _mm512_shuffle_epi8(windows, spread);
  // Bits 0-5 from the last byte, 6-11 from the middle one, 12-15 from the lead.
  const __m512i low12 =
      _mm512_ternarylogic_epi32(l, _mm512_srli_epi32(l, 2), lanes(0x3F), 0xE4);  // c ? a : b
  return _mm512_cvtepi32_epi16(
      _mm512_ternarylogic_epi32(low12, _mm512_srli_epi32(l, 4), lanes(0x0FFF), 0xE4));
}

// Starts of characters at bytes 0, 3, ..., 45 and 48 only: sixteen
// three-byte characters, the last ended by the start at byte 48.
constexpr std::uint64_t three_byte16_mask = (std::uint64_t{1} << 49) - 1;
constexpr std::uint64_t three_byte16_starts = 0x1249249249249u;

// Checked while converted, 64 bytes a step: ASCII widened, blocks of two- or
// three-byte characters by their fixed layouts, others sixteen bytes at a
// time. Ill-formed text only costs a wasted result: the rest is
// checked before any of it is written.
IDMINT_AVX512 bool to_utf16(const unsigned char* s, std::size_t length, char16_t* out,
                            std::size_t units) {
  const unsigned char* const end = s + length;
  char16_t* const out_end = out + units;
  const unsigned char* p = s;
  if (!start_checked(s, p, out, units)) return false;
  utf8_check check{p, _mm512_setzero_si512(), false};
  while (end - p >= 67 && out_end - out >= 64) {
    const __m512i x = _mm512_loadu_si512(p);
    if (take_ascii(x, check, p, out)) continue;
    if (!check.cover(p, end)) break;
    const std::uint64_t starts = _mm512_cmpgt_epi8_mask(x, _mm512_set1_epi8(-65));
    if (two_byte_block(starts, p)) {
      _mm512_storeu_si512(out, two_byte32(x));
      out += 32;
      p += 64;
      continue;
    }
    if ((starts & three_byte16_mask) == three_byte16_starts) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), three_byte16(x));
      out += 16;
      p += 48;
      continue;
    }
    out = decode16(p, out);
    out = decode16(p + 16, out);
    out = decode16(p + 32, out);
    out = decode16(p + 48, out);
    p += 64;
  }
  if (!check.passed(end)) return false;
  // The loop leaves fewer than 128 bytes, or fewer than 64 units and so at
  // most 3 + 63 * 3 bytes.
  finish_by_steps<16, 192, decode16>(p, end, out, static_cast<std::size_t>(out_end - out));
  return true;
}

IDMINT_AVX512 inline __m512i words(int value) {
  return _mm512_set1_epi16(static_cast<short>(value));
}

// With VBMI and VBMI2, a step takes the characters that start in the first
// 62 of 64 bytes, up to 32 units: the positions of the bytes that start a
// unit (a character's lead, and the byte after a four-byte lead for its low
// surrogate) are packed by compress, and each unit's first three bytes are
// gathered into its 16-bit lane by byte permutes.
IDMINT_VBMI2 inline __m512i decode32_units(__m512i x, __m512i positions) {
  const __m512i first_two = _mm512_permutexvar_epi8(
      _mm512_add_epi16(_mm512_or_si512(positions, _mm512_slli_epi16(positions, 8)),
                       _mm512_set1_epi16(0x0100)),
      x);
  const __m512i third =
      _mm512_permutexvar_epi8(_mm512_add_epi16(positions, _mm512_set1_epi16(2)), x);
  const __m512i low6 = _mm512_set1_epi16(0x3F);
  const __m512i b0 = _mm512_and_si512(first_two, _mm512_set1_epi16(0xFF));
  const __m512i t1 = _mm512_and_si512(_mm512_srli_epi16(first_two, 8), low6);
  const __m512i t2 = _mm512_and_si512(third, low6);
  const __mmask32 from80 = _mm512_cmpge_epu16_mask(b0, words(0x80));
  const __mmask32 fromc0 = _mm512_cmpge_epu16_mask(b0, words(0xC0));
  const __mmask32 frome0 = _mm512_cmpge_epu16_mask(b0, words(0xE0));
  const __mmask32 fromf0 = _mm512_cmpge_epu16_mask(b0, words(0xF0));
  const __m512i two = _mm512_ternarylogic_epi32(_mm512_slli_epi16(b0, 6), _mm512_set1_epi16(0x07C0),
                                                t1, 0xEA);  // (a & b) | c
  const __m512i three =
      _mm512_ternarylogic_epi32(_mm512_slli_epi16(b0, 12), _mm512_slli_epi16(t1, 6), t2, 0xFE);
  const __m512i high = _mm512_add_epi16(
      _mm512_set1_epi16(static_cast<short>(0xD7C0)),
      _mm512_ternarylogic_epi32(_mm512_slli_epi16(_mm512_and_si512(b0, _mm512_set1_epi16(7)), 8),
                                _mm512_slli_epi16(t1, 2), _mm512_srli_epi16(t2, 4), 0xFE));
  const __m512i low = _mm512_ternarylogic_epi32(
      _mm512_set1_epi16(static_cast<short>(0xDC00)),
      _mm512_slli_epi16(_mm512_and_si512(t1, _mm512_set1_epi16(0x0F)), 6), t2, 0xFE);
  __m512i unit = _mm512_mask_mov_epi16(b0, fromc0, two);
  unit = _mm512_mask_mov_epi16(unit, frome0, three);
  unit = _mm512_mask_mov_epi16(unit, fromf0, high);
  return _mm512_mask_mov_epi16(unit, from80 & ~fromc0, low);
}

// The bytes of x from which units start; a low surrogate is owed at byte 0
// after a four-byte lead.
IDMINT_VBMI2 inline std::uint64_t unit_starts(__m512i x, bool after_lead4) {
  const std::uint64_t leads = _mm512_cmpgt_epi8_mask(x, _mm512_set1_epi8(-65));
  const std::uint64_t lead4 = _mm512_cmpge_epu8_mask(x, _mm512_set1_epi8(static_cast<char>(0xF0)));
  return leads | (lead4 << 1) | static_cast<std::uint64_t>(after_lead4);
}

// The bytes at p from which units start; a low surrogate may be owed to a
// four-byte lead at p[-1].
IDMINT_VBMI2 inline std::uint64_t unit_starts(__m512i x, const unsigned char* p) {
  return unit_starts(x, p[-1] >= 0xF0);
}

// One step on the 64 bytes x at p: the units, how many, and the bytes taken.
struct step32 {
  __m512i units;
  unsigned count;
  unsigned taken;
};

// The first 62 bits of a step's starts.
constexpr std::uint64_t step_window = (std::uint64_t{1} << 62) - 1;

// Byte i holds i.
IDMINT_VBMI2 inline __m512i byte_positions() {
  return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                         44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                         25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                         5, 4, 3, 2, 1, 0);
}

IDMINT_VBMI2 inline step32 decode_step(__m512i x, std::uint64_t starts) {
  const std::uint64_t in_window = starts & step_window;
  const __m512i iota = byte_positions();
  const __m512i positions =
      _mm512_cvtepu8_epi16(_mm512_castsi512_si256(_mm512_maskz_compress_epi8(in_window, iota)));
  const auto count = static_cast<unsigned>(__builtin_popcountll(in_window));
  unsigned taken;
  if (count > 32) {
    // The 33rd start lies in the high half, as the low one holds 32 at
    // most; found by halves, for 32-bit builds.
    const auto low = static_cast<std::uint32_t>(in_window);
    const auto high = static_cast<std::uint32_t>(in_window >> 32);
    const auto in_high = static_cast<unsigned>(32 - __builtin_popcount(low));
    taken = 32 + static_cast<unsigned>(__builtin_ctz(_pdep_u32(1u << in_high, high)));
  } else {
    // Past the window's last unit, the next byte that starts one, if any.
    const std::uint64_t beyond = starts & ~step_window;
    taken = beyond != 0 ? static_cast<unsigned>(__builtin_ctzll(beyond)) : 64;
  }
  return {decode32_units(x, positions), count > 32 ? 32 : count, taken};
}

// Starts of 21 three-byte characters in a step's window, at bytes 0, 3, ...,
// 60; the 22nd at byte 63, if the text is well formed.
constexpr std::uint64_t three_byte_starts = 0x1249249249249249u;

// The 21 units of a step of three-byte characters, by fixed permutes.
IDMINT_VBMI2 inline __m512i three_byte21(__m512i x) {
  const __m512i first_two = _mm512_permutexvar_epi8(
      _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3D3C, 0x3A39, 0x3736, 0x3433, 0x3130,
                       0x2E2D, 0x2B2A, 0x2827, 0x2524, 0x2221, 0x1F1E, 0x1C1B, 0x1918, 0x1615,
                       0x1312, 0x100F, 0x0D0C, 0x0A09, 0x0706, 0x0403, 0x0100),
      x);
  const __m512i third = _mm512_permutexvar_epi8(
      _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 59, 56, 53, 50, 47, 44, 41, 38, 35, 32,
                       29, 26, 23, 20, 17, 14, 11, 8, 5, 2),
      x);
  return _mm512_ternarylogic_epi32(
      _mm512_slli_epi16(first_two, 12),
      _mm512_and_si512(_mm512_srli_epi16(first_two, 2), _mm512_set1_epi16(0x0FC0)),
      _mm512_and_si512(third, _mm512_set1_epi16(0x3F)), 0xFE);
}

// The low n bits, all for n of 64 or more.
inline std::uint64_t low_bits(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// The rest [p, end) of well-formed text, p three bytes into it at least,
// read through a mask: the zeros past its end would give units past those
// owed, which are not stored.
IDMINT_VBMI2 inline void finish_vbmi2(const unsigned char* p, const unsigned char* end,
                                      char16_t* out, char16_t* const out_end) {
  while (out < out_end && p < end) {
    const std::ptrdiff_t left = end - p;
    const __m512i x = _mm512_maskz_loadu_epi8(low_bits(static_cast<std::size_t>(left)), p);
    const step32 step = decode_step(x, unit_starts(x, p));
    const auto owed = static_cast<std::size_t>(out_end - out);
    const unsigned stored = owed < step.count ? static_cast<unsigned>(owed) : step.count;
    _mm512_mask_storeu_epi16(out, static_cast<__mmask32>((std::uint64_t{1} << stored) - 1),
                             step.units);
    out += stored;
    p += step.taken;
  }
}

// The bytes of x moved up by n places, zeros below them.
IDMINT_VBMI2 inline __m512i bytes_up(__m512i x, int n) {
  return _mm512_maskz_permutexvar_epi8(~std::uint64_t{0} << n,
                                       _mm512_sub_epi8(byte_positions(), _mm512_set1_epi8(n)), x);
}

// A text of three to 64 bytes, checked in one block read through a mask,
// zeros before it, and converted from the same block: the scalar start and
// the check's set-up of longer texts cost as much as the rest here (taking
// texts up to 128 bytes by masked steps this way gained nothing more). The
// bytes before each come from the block too: a masked load reaching back
// into a page not mapped in would cost hundreds of nanoseconds even with
// those lanes left out.
IDMINT_VBMI2 bool short_to_utf16_vbmi2(const unsigned char* s, std::size_t length, char16_t* out,
                                       std::size_t units) {
  const __m512i x = _mm512_maskz_loadu_epi8(low_bits(length), s);
  const __m512i errors = errors_of(x, bytes_up(x, 1), bytes_up(x, 2), bytes_up(x, 3));
  const unsigned char* const end = s + length;
  if (_mm512_test_epi64_mask(errors, errors) != 0 || end[-1] >= 0xC0 || end[-2] >= 0xE0 ||
      end[-3] >= 0xF0) {
    return false;
  }
  // Its units, 64 at most, in two halves decoded apart: every byte a unit
  // needs lies in the block, as a well-formed text ends with its last
  // character.
  const __m512i positions =
      _mm512_maskz_compress_epi8(unit_starts(x, false) & low_bits(length), byte_positions());
  const std::size_t low = units < 32 ? units : 32;
  _mm512_mask_storeu_epi16(
      out, static_cast<__mmask32>(low_bits(low)),
      decode32_units(x, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(positions))));
  if (units > 32) {
    _mm512_mask_storeu_epi16(
        out + 32, static_cast<__mmask32>(low_bits(units - 32)),
        decode32_units(x, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(positions, 1))));
  }
  return true;
}

IDMINT_VBMI2 bool to_utf16_vbmi2(const unsigned char* s, std::size_t length, char16_t* out,
                                 std::size_t units) {
  if (length >= 3 && length <= 64) return short_to_utf16_vbmi2(s, length, out, units);
  const unsigned char* const end = s + length;
  char16_t* const out_end = out + units;
  const unsigned char* p = s;
  if (!start_checked(s, p, out, units)) return false;
  utf8_check check{p, _mm512_setzero_si512(), false};
  while (end - p >= 64 && out_end - out >= 64) {
    const __m512i x = _mm512_loadu_si512(p);
    if (take_ascii(x, check, p, out)) continue;
    if (!check.cover(p, end)) break;
    const std::uint64_t starts = unit_starts(x, p);
    if (two_byte_block(starts, p)) {
      _mm512_storeu_si512(out, two_byte32(x));
      out += 32;
      p += 64;
      continue;
    }
    // No start at byte 62 either: the last is three bytes long, not two;
    // and byte 0 a lead, not a low surrogate's.
    if ((starts & (step_window | std::uint64_t{1} << 62)) == three_byte_starts && p[-1] < 0xF0) {
      _mm512_storeu_si512(out, three_byte21(x));
      out += 21;
      p += 63;
      continue;
    }
    const step32 step = decode_step(x, starts);
    _mm512_storeu_si512(out, step.units);
    out += step.count;
    p += step.taken;
  }
  if (!check.passed(end)) return false;
  finish_vbmi2(p, end, out, out_end);
  return true;
}

// The high surrogates of u that the next units start pairs with. The low
// surrogate's bit 10 is flipped, so that both must read 110110 in bits 15-10.
IDMINT_AVX512 inline __mmask32 pair_starts(__m512i u, __m512i next) {
  const __m512i differ =
      _mm512_ternarylogic_epi32(u, _mm512_xor_si512(next, words(0x0400)), words(0xD800),
                                0x7E);  // (a ^ c) | (b ^ c)
  return _mm512_testn_epi16_mask(differ, words(0xFC00));
}

// The bytes beyond one a unit of the 32 at block, counting only the units in
// `present`: one above 7F, one more above 7FF, two less for a high surrogate
// that starts a pair. The next unit is read for each unit present, and the
// unit after the block only if `whole` (the block holds no terminator).
__attribute__((no_sanitize("address"))) IDMINT_AVX512 inline std::size_t extra_bytes(
    const char16_t* block, __m512i u, std::uint32_t present, bool whole) {
  const std::uint32_t ge80 = _mm512_test_epi16_mask(u, words(0xFF80)) & present;
  if (ge80 == 0) return 0;
  const std::uint32_t ge800 = _mm512_cmpgt_epu16_mask(u, words(0x7FF)) & present;
  const __m512i next =
      whole ? _mm512_loadu_si512(block + 1) : _mm512_maskz_loadu_epi16(present >> 1, block + 1);
  const std::uint32_t pairs = pair_starts(u, next) & present;
  return static_cast<std::size_t>(__builtin_popcount(ge80) + __builtin_popcount(ge800)) -
         2 * static_cast<std::size_t>(__builtin_popcount(pairs));
}

// One aligned block of 32 units, those of the text in `in`: its bytes beyond
// one a unit added to `extra`, and true, with the text's length, if the
// block holds the terminator.
__attribute__((no_sanitize("address"))) IDMINT_AVX512 inline bool edge_block(const char16_t* block,
                                                                             std::uint32_t in,
                                                                             const char16_t* text,
                                                                             std::size_t& extra,
                                                                             std::size_t* length) {
  const __m512i u = _mm512_load_si512(block);
  const std::uint32_t zeros = _mm512_testn_epi16_mask(u, u) & in;
  const std::uint32_t present = zeros != 0 ? in & ((zeros & (0 - zeros)) - 1) : in;
  extra += extra_bytes(block, u, present, zeros == 0);
  if (zeros == 0) return false;
  *length = static_cast<std::size_t>(block + __builtin_ctz(zeros) - text);
  return true;
}

// Lanes of 16-bit counts, summed.
IDMINT_AVX512 inline std::size_t lane_sum(__m512i ge80, __m512i ge800, __m512i pairs) {
  const __m512i one = words(1);
  const __m512i sum = _mm512_sub_epi32(
      _mm512_add_epi32(_mm512_madd_epi16(ge80, one), _mm512_madd_epi16(ge800, one)),
      _mm512_madd_epi16(pairs, words(2)));
  return static_cast<std::size_t>(_mm512_reduce_add_epi32(sum));
}

// The counts of one block of the middle of a text added to the lanes.
IDMINT_AVX512 inline void count_block(const char16_t* block, __m512i u, __m512i& ge80,
                                      __m512i& ge800, __m512i& pairs) {
  const __m512i one = words(1);
  ge80 = _mm512_mask_add_epi16(ge80, _mm512_test_epi16_mask(u, words(0xFF80)), ge80, one);
  ge800 = _mm512_mask_add_epi16(ge800, _mm512_cmpgt_epu16_mask(u, words(0x7FF)), ge800, one);
  pairs = _mm512_mask_add_epi16(pairs, pair_starts(u, _mm512_loadu_si512(block + 1)), pairs, one);
}

// Length and count in one pass over aligned blocks of 32 units, as for
// UTF-8: the blocks never cross a page. The middle of the text goes four
// blocks at a time, from a 256-byte boundary so that all are in one page:
// all ASCII, they only have their terminator looked for; otherwise their
// lanes count in 16-bit accumulators, one a kind of unit, which gain at most
// 4 a round and are summed every 4096 rounds.
__attribute__((no_sanitize("address"))) IDMINT_AVX512 std::size_t measure_utf16(
    const char16_t* text, std::size_t* length) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
  const char16_t* block = reinterpret_cast<const char16_t*>(address & ~std::uintptr_t{63});
  std::size_t extra = 0;
  if (edge_block(block, ~0u << ((address & 63) / 2), text, extra, length)) return *length + extra;
  for (block += 32; (reinterpret_cast<std::uintptr_t>(block) & 255) != 0; block += 32) {
    if (edge_block(block, ~0u, text, extra, length)) return *length + extra;
  }
  const __m512i above_ascii = words(0xFF80);
  __m512i ge80 = _mm512_setzero_si512(), ge800 = ge80, pairs = ge80;
  for (unsigned rounds = 0;; block += 128) {
    const __m512i u0 = _mm512_load_si512(block), u1 = _mm512_load_si512(block + 32);
    const __m512i u2 = _mm512_load_si512(block + 64), u3 = _mm512_load_si512(block + 96);
    const __m512i low = _mm512_min_epu16(_mm512_min_epu16(u0, u1), _mm512_min_epu16(u2, u3));
    if (_mm512_testn_epi16_mask(low, low) != 0) break;
    const __m512i any = _mm512_or_si512(_mm512_or_si512(u0, u1), _mm512_or_si512(u2, u3));
    if (_mm512_test_epi16_mask(any, above_ascii) == 0) continue;
    // No block holds the terminator, so the unit after each is the text's.
    count_block(block, u0, ge80, ge800, pairs);
    count_block(block + 32, u1, ge80, ge800, pairs);
    count_block(block + 64, u2, ge80, ge800, pairs);
    count_block(block + 96, u3, ge80, ge800, pairs);
    if (++rounds == 4096) {
      extra += lane_sum(ge80, ge800, pairs);
      ge80 = ge800 = pairs = _mm512_setzero_si512();
      rounds = 0;
    }
  }
  extra += lane_sum(ge80, ge800, pairs);
  // One of the four blocks holds the terminator.
  while (!edge_block(block, ~0u, text, extra, length)) block += 32;
  return *length + extra;
}

// Without VBMI2, UTF-8 is encoded by the AVX2 path: its 16-bit lanes, packed
// by shuffles, beat sixteen 32-bit lanes a step on the processors measured
// (mixed text about a third faster, Japanese a fifth to a third).
IDMINT_AVX512 void to_utf8(const char16_t* text, std::size_t length, char* out, std::size_t bytes) {
  avx2_paths.to_utf8(text, length, out, bytes);
}

// With VBMI2 the processor packs the bytes of each lane, which are the
// nonzero ones (no byte of UTF-8 but the terminator is zero). Away from the
// end of the output all 64 are stored, the bytes past those owed to be
// written over by the next store; near it (`exact`) a masked store writes
// only the bytes owed.
template <bool exact>
IDMINT_VBMI2 inline char* store_nonzero(__m512i bytes, char* out) {
  const std::uint64_t keep = _mm512_test_epi8_mask(bytes, bytes);
  const auto n = static_cast<unsigned>(__builtin_popcountll(keep));
  const __m512i packed = _mm512_maskz_compress_epi8(keep, bytes);
  if (exact) {
    _mm512_mask_storeu_epi8(out, n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1, packed);
  } else {
    _mm512_storeu_si512(out, packed);
  }
  return out + n;
}

// The most bytes two stores of a step write, owed or not.
constexpr std::ptrdiff_t step_store_reach = 128;

// 32 units below U+0800, one 16-bit lane each: the ASCII byte, or the lead
// and the continuation byte.
template <bool exact>
IDMINT_VBMI2 inline char* two_byte32_vbmi2(__m512i u, char* out) {
  const __m512i pair =
      _mm512_ternarylogic_epi32(_mm512_srli_epi16(u, 6), words(0x80C0),
                                _mm512_slli_epi16(_mm512_and_si512(u, words(0x3F)), 8), 0xFE);
  return store_nonzero<exact>(
      _mm512_mask_mov_epi16(pair, _mm512_cmplt_epu16_mask(u, words(0x80)), u), out);
}

// The UTF-8 of a lane is built from a value c of up to 18 bits: a code point
// of the BMP, or, for a pair, one half of its bits with its unit's kind in
// bits 16 and 17. The float exponent of c gives its kind, and a kind its
// marker bits and the bits it clears in the four fields of c that a
// multishift puts in the lane's bytes (bits 18, 12, 6 and 0 up, the lead in
// the lowest byte); the bytes a lane does not have come out zero.
struct lane_kinds {
  alignas(64) std::uint32_t marks[32];
  alignas(64) std::uint32_t clears[32];
};

constexpr lane_kinds make_lane_kinds() {
  lane_kinds table{};
  for (int i = 0; i < 32; ++i) {
    // The exponent with these low five bits among those of 1 to 2^18 - 1;
    // c == 0 (lanes past a text's end) lands with 2 and 3, as ASCII.
    const int log2 = (i - 127) & 31;
    std::uint32_t mark = 0x808080F0u, clear = 0xC0C0C0F8u;
    if (log2 < 7) {
      mark = 0, clear = 0x80FFFFFFu;
    } else if (log2 < 11) {
      mark = 0x80C00000u, clear = 0xC0E0FFFFu;
    } else if (log2 < 16) {
      mark = 0x8080E000u, clear = 0xC0C0F0FFu;
    } else if (log2 == 16) {
      // A pair's high unit: the lead and the first continuation byte.
      mark = 0x80F00000u, clear = 0xC0F8FFFFu;
    } else {
      // Its low unit: the two last continuation bytes.
      mark = 0x80800000u, clear = 0xC0C0FFFFu;
    }
    table.marks[i] = mark;
    table.clears[i] = clear;
  }
  return table;
}

constexpr lane_kinds lane_kind_table = make_lane_kinds();

struct kind_vectors {
  __m512i marks_low, marks_high, clears_low, clears_high;
};

IDMINT_VBMI2 inline kind_vectors load_kinds() {
  const lane_kinds& t = lane_kind_table;
  return {_mm512_load_si512(t.marks), _mm512_load_si512(t.marks + 16), _mm512_load_si512(t.clears),
          _mm512_load_si512(t.clears + 16)};
}

// Sixteen values c, one 32-bit lane each, into their UTF-8.
IDMINT_VBMI2 inline __m512i utf8_lanes(__m512i c, const kind_vectors& kinds) {
  const __m512i fields = _mm512_multishift_epi64_epi8(_mm512_set1_epi64(0x20262C3200060C12), c);
  const __m512i kind = _mm512_srli_epi32(_mm512_castps_si512(_mm512_cvtepu32_ps(c)), 23);
  const __m512i mark = _mm512_permutex2var_epi32(kinds.marks_low, kind, kinds.marks_high);
  const __m512i clear = _mm512_permutex2var_epi32(kinds.clears_low, kind, kinds.clears_high);
  return _mm512_ternarylogic_epi32(fields, clear, mark, 0xBA);  // (a & ~b) | c
}

// 32 units of the BMP, no surrogate among them.
template <bool exact>
IDMINT_VBMI2 inline char* bmp32_vbmi2(__m512i u, char* out, const kind_vectors& kinds) {
  out = store_nonzero<exact>(utf8_lanes(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(u)), kinds),
                             out);
  return store_nonzero<exact>(
      utf8_lanes(_mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(u, 1)), kinds), out);
}

// Any 32 units u, surrogates where `surrogate` is set, the unit after each in
// `next` and the one before in `prev`. A pair's high unit gives the lead and
// the first continuation byte, from bits 10 and up of the code point, which
// are (high + 0x40) >> 2 below bit 9; its low unit the two others, from
// (high << 10) | (low & 0x3FF) below bit 12. The bits above those are never
// read. An unpaired surrogate gives U+FFFD.
template <bool exact>
IDMINT_VBMI2 inline char* any32_vbmi2(__m512i u, __m512i next, __m512i prev, __mmask32 surrogate,
                                      char* out, const kind_vectors& kinds) {
  const __mmask32 high = _mm512_mask_cmplt_epu16_mask(surrogate, u, words(0xDC00));
  const __mmask32 low = _kandn_mask32(high, surrogate);
  const __m512i kind = words(0xFC00);
  const __mmask32 pair_high =
      _mm512_mask_cmpeq_epi16_mask(high, _mm512_and_si512(next, kind), words(0xDC00));
  const __mmask32 pair_low =
      _mm512_mask_cmpeq_epi16_mask(low, _mm512_and_si512(prev, kind), words(0xD800));
  const __mmask32 lone = _kandn_mask32(_kor_mask32(pair_high, pair_low), surrogate);
  __m512i c = _mm512_mask_srli_epi16(u, pair_high, _mm512_add_epi16(u, words(0x40)), 2);
  c = _mm512_mask_shldi_epi16(c, pair_low, prev, _mm512_slli_epi16(u, 6), 10);
  c = _mm512_mask_mov_epi16(c, lone, words(0xFFFD));
  const __m512i halves =
      _mm512_mask_mov_epi16(_mm512_maskz_mov_epi16(pair_high, words(1)), pair_low, words(2));
  // Units 0 to 15, then 16 to 31, each with its kind above it.
  const __m512i with_half =
      _mm512_set_epi16(47, 15, 46, 14, 45, 13, 44, 12, 43, 11, 42, 10, 41, 9, 40, 8, 39, 7, 38, 6,
                       37, 5, 36, 4, 35, 3, 34, 2, 33, 1, 32, 0);
  out =
      store_nonzero<exact>(utf8_lanes(_mm512_permutex2var_epi16(c, with_half, halves), kinds), out);
  return store_nonzero<exact>(
      utf8_lanes(_mm512_permutex2var_epi16(c, _mm512_add_epi16(with_half, words(16)), halves),
                 kinds),
      out);
}

IDMINT_VBMI2 inline __mmask32 surrogates32(__m512i u) {
  return _mm512_cmpeq_epi16_mask(_mm512_and_si512(u, words(0xF800)), words(0xD800));
}

// The 32 units at p, which may read the unit after them, the terminator at
// most, and those of the units before them that `before` keeps; after ASCII,
// the ASCII steps that follow, which write only bytes owed. Surrogates are
// looked for first: taken before the other classes, a text with them runs
// about a sixth faster on the processors measured, and one without them no
// slower.
template <bool exact>
IDMINT_VBMI2 inline char* step32_vbmi2(const char16_t*& p, const char16_t* end,
                                       std::uint32_t before, char* out, const kind_vectors& kinds) {
  __m512i u = _mm512_loadu_si512(p);
  const __mmask32 surrogate = surrogates32(u);
  if (_cvtmask32_u32(surrogate) != 0) {
    out = any32_vbmi2<exact>(u, _mm512_loadu_si512(p + 1), _mm512_maskz_loadu_epi16(before, p - 1),
                             surrogate, out, kinds);
  } else if (_mm512_test_epi16_mask(u, words(0xFF80)) == 0) {
    for (;;) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(u));
      out += 32;
      p += 32;
      if (end - p < 32) return out;
      u = _mm512_loadu_si512(p);
      if (_mm512_test_epi16_mask(u, words(0xFF80)) != 0) return out;
    }
  } else if (_mm512_cmpgt_epu16_mask(u, words(0x7FF)) == 0) {
    out = two_byte32_vbmi2<exact>(u, out);
  } else {
    out = bmp32_vbmi2<exact>(u, out, kinds);
  }
  p += 32;
  return out;
}

IDMINT_VBMI2 void to_utf8_vbmi2(const char16_t* text, std::size_t length, char* out,
                                std::size_t bytes) {
  const char16_t* const end = text + length;
  char* const out_end = out + bytes;
  const kind_vectors kinds = load_kinds();
  const char16_t* p = text;
  // The first step has no unit before it.
  if (end - p >= 32) {
    out = out_end - out >= step_store_reach ? step32_vbmi2<false>(p, end, ~1u, out, kinds)
                                            : step32_vbmi2<true>(p, end, ~1u, out, kinds);
  }
  while (end - p >= 32 && out_end - out >= step_store_reach) {
    out = step32_vbmi2<false>(p, end, ~0u, out, kinds);
  }
  while (end - p >= 32) out = step32_vbmi2<true>(p, end, ~0u, out, kinds);
  // The last units, read through masks: the zeros past them give no bytes.
  if (p < end) {
    const auto left = static_cast<unsigned>(end - p);
    const std::uint32_t present = _bzhi_u32(~0u, left);
    const __m512i u = _mm512_maskz_loadu_epi16(present, p);
    any32_vbmi2<true>(u, _mm512_maskz_loadu_epi16(present >> 1, p + 1),
                      _mm512_maskz_loadu_epi16(p == text ? present & ~1u : present, p - 1),
                      surrogates32(u), out, kinds);
  }
}

// The copies of ASCII text, vectorised for this path by the compiler.
IDMINT_AVX512 wide_string widen_ascii(const unsigned char* text, std::size_t length) {
  return wide_string(text, text + length);
}
IDMINT_AVX512 narrow_string narrow_ascii(const char16_t* text, std::size_t length) {
  return narrow_string(text, text + length);
}

}  // namespace

const paths avx512_vbmi2_paths = {"avx512vbmi2", measure_utf8, to_utf16_vbmi2, measure_utf16,
                                  to_utf8_vbmi2, widen_ascii,  narrow_ascii};

const paths avx512_paths = {"avx512", measure_utf8, to_utf16,    measure_utf16,
                            to_utf8,  widen_ascii,  narrow_ascii};

}  // namespace idmint::utf

#endif
