// Base64 with SSSE3: twelve bytes to sixteen characters and back per step,
// the digit values found by byte shuffles on the characters' nibbles.
#include "text/base64/base64_kernels.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>

#define IDMINT_SSSE3 __attribute__((target("ssse3")))

namespace idmint::base64_kernels {

namespace {

// Four 6-bit digit values per 32-bit lane, from three bytes b0 b1 b2 laid
// out as b1 b0 b2 b1: each value is cut out by one multiply per half lane.
IDMINT_SSSE3 inline __m128i digit_values(__m128i bytes) {
  const __m128i spread =
      _mm_shuffle_epi8(bytes, _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  const __m128i first_third = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)),
                                              _mm_set1_epi32(0x04000040));
  const __m128i second_fourth = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)),
                                                _mm_set1_epi32(0x01000010));
  return _mm_or_si128(first_third, second_fourth);
}

// Digit values to characters, each range of the alphabet its own offset:
// values above 51 less 51 (1 to 12), then one more for every value above 25,
// index the offsets (A-Z 0, a-z 1, 0-9 2 to 11, '+' 12, '/' 13).
IDMINT_SSSE3 inline __m128i digit_chars(__m128i values) {
  const __m128i offsets =
      _mm_setr_epi8('A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                    '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0, 0);
  const __m128i range = _mm_sub_epi8(_mm_subs_epu8(values, _mm_set1_epi8(51)),
                                     _mm_cmpgt_epi8(values, _mm_set1_epi8(25)));
  return _mm_add_epi8(values, _mm_shuffle_epi8(offsets, range));
}

// Characters to digit values, and nonzero lanes of `bad` for characters
// outside the alphabet. Each nibble's lookup gives a set of four class bits
// (bits 3 to 6), which meet only for characters outside it. Bit 3 of the low
// nibble's set, which only A and F have, also moves the high nibble into the
// upper half of the offsets: there '/' finds its own offset apart from '+',
// and the letters of those two columns the offsets of their rows.
IDMINT_SSSE3 inline __m128i char_values(__m128i chars, __m128i& bad) {
  const __m128i classes_low = _mm_setr_epi8(0x40, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
                                            0x10, 0x18, 0x20, 0x30, 0x30, 0x30, 0x28);
  const __m128i classes_high = _mm_setr_epi8(0x78, 0x78, 0x50, 0x28, 0x40, 0x20, 0x40, 0x20, 0x78,
                                             0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78);
  const __m128i offsets =
      _mm_setr_epi8(0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 16, 0, -65, -65, -71, -71);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), nibble);
  const __m128i low = _mm_shuffle_epi8(classes_low, _mm_and_si128(chars, nibble));
  bad = _mm_and_si128(low, _mm_shuffle_epi8(classes_high, high));
  return _mm_add_epi8(chars, _mm_shuffle_epi8(offsets, _mm_add_epi8(high, low)));
}

// Four digit values per 32-bit lane to their three bytes, in the lanes' low
// twelve bytes.
IDMINT_SSSE3 inline __m128i group_bytes(__m128i values) {
  const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
  const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  return _mm_shuffle_epi8(groups,
                          _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

IDMINT_SSSE3 inline __m128i load16(const unsigned char* in) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

IDMINT_SSSE3 inline void store16(char* out, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
}

IDMINT_SSSE3 inline __m128i encode_round(__m128i bytes) {
  return digit_chars(digit_values(bytes));
}

// 16 characters to their 12 bytes (and 4 zeros); nonzero lanes of `bad`
// mark characters outside the alphabet.
IDMINT_SSSE3 inline __m128i decode_round(__m128i chars, __m128i& bad) {
  return group_bytes(char_values(chars, bad));
}

IDMINT_SSSE3 inline bool any_bad(__m128i bad) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) != 0xFFFF;
}

}  // namespace

// A round reads 16 bytes from its start; four at once while all fit. In
// each block of four every load comes before the first store, which the
// compiler could not move past it (the two may overlap, for all it knows).
IDMINT_SSSE3 std::size_t encode_ssse3(const unsigned char* in, std::size_t n, char* out) {
  std::size_t done = 0;
  for (; n - done >= 36 + 16; done += 48, out += 64) {
    const __m128i b0 = load16(in + done), b1 = load16(in + done + 12);
    const __m128i b2 = load16(in + done + 24), b3 = load16(in + done + 36);
    store16(out, encode_round(b0));
    store16(out + 16, encode_round(b1));
    store16(out + 32, encode_round(b2));
    store16(out + 48, encode_round(b3));
  }
  for (; n - done >= 16; done += 12, out += 16) store16(out, encode_round(load16(in + done)));
  return done;
}

// Four rounds between checks while the text and the room allow, their loads
// first; a block of four that holds another character is taken again round
// by round, to stop just before it.
IDMINT_SSSE3 std::size_t decode_ssse3(const unsigned char* in, std::size_t n, char* out,
                                      std::size_t room) {
  // A round stores 16 bytes, so round k may run while 12 k + 16 <= room.
  const std::size_t rounds = room < 16 ? 0 : std::min(n / 16, (room - 16) / 12 + 1);
  std::size_t r = 0;
  for (; rounds - r >= 4; r += 4) {
    const unsigned char* from = in + 16 * r;
    char* to = out + 12 * r;
    const __m128i c0 = load16(from), c1 = load16(from + 16);
    const __m128i c2 = load16(from + 32), c3 = load16(from + 48);
    __m128i bad0, bad1, bad2, bad3;
    const __m128i b0 = decode_round(c0, bad0), b1 = decode_round(c1, bad1);
    const __m128i b2 = decode_round(c2, bad2), b3 = decode_round(c3, bad3);
    // In order: each round's store runs into the next round's bytes.
    store16(to, b0);
    store16(to + 12, b1);
    store16(to + 24, b2);
    store16(to + 36, b3);
    if (any_bad(_mm_or_si128(_mm_or_si128(bad0, bad1), _mm_or_si128(bad2, bad3)))) break;
  }
  for (; r < rounds; ++r) {
    __m128i bad;
    store16(out + 12 * r, decode_round(load16(in + 16 * r), bad));
    if (any_bad(bad)) break;
  }
  return 16 * r;
}

}  // namespace idmint::base64_kernels

#endif
