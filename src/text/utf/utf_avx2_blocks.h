// Blocks of UTF-8 whose layout is fixed, two- or three-byte characters only,
// decoded with AVX2 by the AVX2 path and by the AVX-512 one.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include "text/utf/utf_vector_common.h"

#include <immintrin.h>

#include <cstdint>

namespace idmint::utf::avx2_blocks {

#define IDMINT_AVX2_BLOCKS __attribute__((target("avx2")))

// p, hidden from the compiler: loads that overlap bytes it has loaded
// already it would otherwise rebuild from scalar pieces of those, far slower
// than loading again.
inline const unsigned char* opaque(const unsigned char* p) {
  asm("" : "+r"(p));
  return p;
}

// 32 bytes of two-byte characters, the first a lead, into 16 units: each
// lead's five bits times 64 plus its continuation's six.
IDMINT_AVX2_BLOCKS inline void two_byte32(__m256i x, char16_t* out) {
  const __m256i unit = _mm256_maddubs_epi16(_mm256_and_si256(x, _mm256_set1_epi16(0x3F1F)),
                                            _mm256_set1_epi16(0x0140));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), unit);
}

// Eight three-byte characters, four of each 12-byte window, spread into
// 32-bit lanes (last byte lowest), masked to their bits and joined by
// multiply-adds: bytes 0 and 1 as b0 + 64 b1, then that pair plus 4096 times
// the lead's bits.
IDMINT_AVX2_BLOCKS inline __m256i three_byte8(const unsigned char* first,
                                              const unsigned char* second) {
  const __m256i spread = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2,
                                          1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m256i windows = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
  const __m256i lanes =
      _mm256_and_si256(_mm256_shuffle_epi8(windows, spread), _mm256_set1_epi32(0x000F3F3F));
  return _mm256_madd_epi16(_mm256_maddubs_epi16(lanes, _mm256_set1_epi16(0x4001)),
                           _mm256_set1_epi32(0x10000001));
}

// Sixteen three-byte characters, from the four 12-byte windows at p, as
// 16-bit units. Reads 52 bytes.
IDMINT_AVX2_BLOCKS inline __m256i three_byte16(const unsigned char* p) {
  p = opaque(p);
  // Windows 0 and 2 in the low lanes, 1 and 3 in the high ones.
  const __m256i packed = _mm256_packus_epi32(three_byte8(p, p + 12), three_byte8(p + 24, p + 36));
  return _mm256_permute4x64_epi64(packed, 0xD8);
}

// 60 bytes of three-byte characters, the first a lead, into 20 units; reads
// 64 bytes and writes 24 units.
IDMINT_AVX2_BLOCKS inline void three_byte60(const unsigned char* p, char16_t* out) {
  p = opaque(p);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), three_byte16(p));
  const __m128i lanes = _mm_and_si128(
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)),
                       _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)),
      _mm_set1_epi32(0x000F3F3F));
  const __m128i last =
      _mm_madd_epi16(_mm_maddubs_epi16(lanes, _mm_set1_epi16(0x4001)), _mm_set1_epi32(0x10000001));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_packus_epi32(last, last));
}

// The 64 bytes at p (x0 and x1), whose starts of characters are bit i of
// `starts`, when they hold only two-byte characters, or their first 60 only
// three-byte ones and a start after them: converted, and p and out moved on.
// False otherwise. The byte after the 64 must be readable (see
// two_byte_block); writes up to 32 units.
IDMINT_AVX2_BLOCKS inline bool fixed_layout(std::uint64_t starts, __m256i x0, __m256i x1,
                                            const unsigned char*& p, char16_t*& out) {
  if (two_byte_block(starts, p)) {
    two_byte32(x0, out);
    two_byte32(x1, out + 16);
    out += 32;
    p += 64;
    return true;
  }
  if ((starts & 0x1FFFFFFFFFFFFFFFu) == 0x1249249249249249u) {
    three_byte60(p, out);
    out += 20;
    p += 60;
    return true;
  }
  return false;
}

#undef IDMINT_AVX2_BLOCKS

}  // namespace idmint::utf::avx2_blocks

#endif
