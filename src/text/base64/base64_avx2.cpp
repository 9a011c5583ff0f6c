// Base64 with AVX2: the SSSE3 steps on two 128-bit lanes at once, 24 bytes
// to 32 characters and back; the SSSE3 loop takes what is left.
#include "text/base64/base64_kernels.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>

#define IDMINT_AVX2 __attribute__((target("avx2")))

namespace idmint::base64_kernels {

namespace {

// Four 6-bit digit values per 32-bit lane, the three bytes of each group
// laid out as b1 b0 b2 b1 by `spread` and cut out by one multiply per half
// lane.
IDMINT_AVX2 inline __m256i digit_values(__m256i bytes, __m256i spread, __m256i multipliers) {
  const __m256i laid = _mm256_shuffle_epi8(bytes, spread);
  const __m256i first_third = _mm256_mulhi_epu16(
      _mm256_and_si256(laid, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
  const __m256i second_fourth =
      _mm256_mullo_epi16(_mm256_and_si256(laid, _mm256_set1_epi32(0x003F03F0)), multipliers);
  return _mm256_or_si256(first_third, second_fourth);
}

// Digit values to characters, each range of the alphabet its own offset:
// values above 51 less 51 (1 to 12), then one more for every value above 25,
// index the offsets (A-Z 0, a-z 1, 0-9 2 to 11, '+' 12, '/' 13).
IDMINT_AVX2 inline __m256i digit_chars(__m256i values) {
  const __m256i offsets =
      _mm256_setr_epi8('A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0, 0, 'A',
                       'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0, 0);
  const __m256i range = _mm256_sub_epi8(_mm256_subs_epu8(values, _mm256_set1_epi8(51)),
                                        _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

// Characters to digit values, and nonzero lanes for characters outside the
// alphabet (the class bit of the high nibble also set for the low one).
IDMINT_AVX2 inline __m256i char_values(__m256i chars, __m256i& bad) {
  const __m256i invalid_low =
      _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                       0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                       0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i class_high =
      _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i offsets =
      _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                       -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibble);
  const __m256i low = _mm256_and_si256(chars, nibble);
  bad = _mm256_and_si256(_mm256_shuffle_epi8(invalid_low, low),
                         _mm256_shuffle_epi8(class_high, high));
  // '/' shares its high nibble with '+'; it takes the offset one place down.
  const __m256i slash = _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/'));
  return _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(high, slash)));
}

// Each lane's 12 bytes in its low 12.
IDMINT_AVX2 inline __m256i group_bytes(__m256i values) {
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  return _mm256_shuffle_epi8(
      groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                               5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// The 32 characters of 24 bytes at `in`, loaded from four before them.
IDMINT_AVX2 inline __m256i load_shifted(const unsigned char* in) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in - 4));
}

IDMINT_AVX2 inline void store_chars(char* out, __m256i chars) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
}

// 32 characters to their 24 bytes, in each lane's low twelve; nonzero lanes
// of `bad` mark characters outside the alphabet.
IDMINT_AVX2 inline __m256i round_bytes(__m256i chars, __m256i& bad) {
  return group_bytes(char_values(chars, bad));
}

IDMINT_AVX2 inline __m256i load_chars(const unsigned char* in) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// The 24 bytes (and 8 zeros) of one round.
IDMINT_AVX2 inline void store_round(char* out, __m256i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
}

}  // namespace

// Each round loads 32 bytes from four before its 24, so that bytes 0-11 sit
// in the high twelve of the low lane and 12-23 in the low twelve of the high
// one; the first round, with nothing before it, loads its halves apart.
IDMINT_AVX2 std::size_t encode_avx2(const unsigned char* in, std::size_t n, char* out) {
  if (n < 28) return encode_ssse3(in, n, out);
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0,
                                          2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i shifted = _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14,
                                           1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i first = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
  // The multipliers hidden from the compiler, which would otherwise turn one
  // multiply into two shifts and a blend.
  __m256i multipliers = _mm256_set1_epi32(0x01000010);
  __asm__("" : "+x"(multipliers));
  store_chars(out, digit_chars(digit_values(first, spread, multipliers)));
  // A round reads 28 bytes from its start; four at once while all fit, every
  // load before the first store, which the compiler could not move past it.
  std::size_t done = 24;
  out += 32;
  for (; n - done >= 72 + 28; done += 96, out += 128) {
    const __m256i b0 = load_shifted(in + done), b1 = load_shifted(in + done + 24);
    const __m256i b2 = load_shifted(in + done + 48), b3 = load_shifted(in + done + 72);
    store_chars(out, digit_chars(digit_values(b0, shifted, multipliers)));
    store_chars(out + 32, digit_chars(digit_values(b1, shifted, multipliers)));
    store_chars(out + 64, digit_chars(digit_values(b2, shifted, multipliers)));
    store_chars(out + 96, digit_chars(digit_values(b3, shifted, multipliers)));
  }
  for (; n - done >= 28; done += 24, out += 32) {
    store_chars(out, digit_chars(digit_values(load_shifted(in + done), shifted, multipliers)));
  }
  return done + encode_ssse3(in + done, n - done, out);
}

// Four rounds between checks while the text and the room allow; a block of
// four that holds another character is taken again round by round, to stop
// just before it.
IDMINT_AVX2 std::size_t decode_avx2(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t room) {
  // A round writes within 32 bytes, so round k may run while 24 k + 32 <= room.
  const std::size_t rounds = room < 32 ? 0 : std::min(n / 32, (room - 32) / 24 + 1);
  std::size_t r = 0;
  for (; rounds - r >= 4; r += 4) {
    const unsigned char* from = in + 32 * r;
    char* to = out + 24 * r;
    // Every load before the first store, which the compiler could not move
    // past it; the stores in order, as each runs into the next round's bytes.
    const __m256i c0 = load_chars(from), c1 = load_chars(from + 32);
    const __m256i c2 = load_chars(from + 64), c3 = load_chars(from + 96);
    __m256i bad0, bad1, bad2, bad3;
    const __m256i b0 = round_bytes(c0, bad0), b1 = round_bytes(c1, bad1);
    const __m256i b2 = round_bytes(c2, bad2), b3 = round_bytes(c3, bad3);
    store_round(to, b0);
    store_round(to + 24, b1);
    store_round(to + 48, b2);
    store_round(to + 72, b3);
    const __m256i bad = _mm256_or_si256(_mm256_or_si256(bad0, bad1), _mm256_or_si256(bad2, bad3));
    if (!_mm256_testz_si256(bad, bad)) break;
  }
  for (; r < rounds; ++r) {
    __m256i bad;
    store_round(out + 24 * r, round_bytes(load_chars(in + 32 * r), bad));
    if (!_mm256_testz_si256(bad, bad)) return 32 * r;
  }
  return 32 * r + decode_ssse3(in + 32 * r, n - 32 * r, out + 24 * r, room - 24 * r);
}

}  // namespace idmint::base64_kernels

#endif
