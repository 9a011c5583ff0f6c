// Base64 with AVX-512 (F, BW and VBMI): 48 bytes to 64 characters and back
// per step, byte permutes looking characters up in whole tables. Both take
// their last groups with masked loads and stores.
#include "text/base64/base64_kernels.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#define IDMINT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace idmint::base64_kernels {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct tables {
  // Bytes b0 b1 b2 of each group placed as b1 b0 b2 b1 in a 32-bit lane.
  alignas(64) std::uint8_t spread[64];
  // Each group's three bytes from the high end of its lane, packed into 48.
  alignas(64) std::uint8_t pack[64];
  // The digit value of each character below 128; 0x80 outside the alphabet.
  alignas(64) std::uint8_t values[128];
  alignas(64) char digits[64];
};

constexpr tables make_tables() {
  tables t{};
  for (int k = 0; k < 16; ++k) {
    t.spread[4 * k] = static_cast<std::uint8_t>(3 * k + 1);
    t.spread[4 * k + 1] = static_cast<std::uint8_t>(3 * k);
    t.spread[4 * k + 2] = static_cast<std::uint8_t>(3 * k + 2);
    t.spread[4 * k + 3] = static_cast<std::uint8_t>(3 * k + 1);
    for (int r = 0; r < 3; ++r) t.pack[3 * k + r] = static_cast<std::uint8_t>(4 * k + 2 - r);
  }
  for (int c = 0; c < 128; ++c) t.values[c] = 0x80;
  for (int v = 0; v < 64; ++v) {
    t.values[static_cast<unsigned char>(alphabet[v])] = static_cast<std::uint8_t>(v);
    t.digits[v] = alphabet[v];
  }
  return t;
}

constexpr tables table = make_tables();

constexpr __mmask64 every_lane = ~__mmask64{0};

// From this many bytes or characters the loops' memory side starts aligned.
constexpr std::size_t aligned_from = 4096;

// The low `count` of 64 lanes.
inline __mmask64 first_lanes(std::size_t count) {
  return count >= 64 ? every_lane : (__mmask64{1} << count) - 1;
}

IDMINT_AVX512 inline __m512i load(const void* p) {
  return _mm512_load_si512(p);
}

// Byte permute and multishift are zero-masked with every lane kept: the
// unmasked forms trip a false uninitialised-value warning in GCC 12's headers.
IDMINT_AVX512 inline __m512i permute(__m512i index, __m512i table) {
  return _mm512_maskz_permutexvar_epi8(every_lane, index, table);
}

// 48 bytes (in the low lanes) to 64 characters. Each output byte is cut from
// its 64-bit lane at the bit offset of its digit: 10, 4, 22 and 16 within
// each b1 b0 b2 b1 lane.
IDMINT_AVX512 inline __m512i encode_step(__m512i bytes) {
  const __m512i spread = permute(load(table.spread), bytes);
  const __m512i values =
      _mm512_maskz_multishift_epi64_epi8(every_lane, _mm512_set1_epi64(0x3036242A1016040A), spread);
  return permute(values, load(table.digits));
}

// 64 characters to their digit values. Bit 7 of `outside` is set in each
// lane whose character is outside the alphabet.
IDMINT_AVX512 inline __m512i decode_values(__m512i chars, __m512i& outside) {
  const __m512i values =
      _mm512_permutex2var_epi8(load(table.values), chars, load(table.values + 64));
  outside = _mm512_or_si512(values, chars);
  return values;
}

IDMINT_AVX512 inline bool any_outside(__m512i outside, __mmask64 lanes) {
  return (_mm512_movepi8_mask(outside) & lanes) != 0;
}

// The 48 bytes of 64 digit values, in the low lanes.
IDMINT_AVX512 inline __m512i decode_bytes(__m512i values) {
  const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
  const __m512i groups = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
  return permute(load(table.pack), groups);
}

// A block's 48 bytes, stored alone: stores that overlap the next block's are
// much slower on some processors.
IDMINT_AVX512 inline void store_block(char* out, __m512i values) {
  _mm512_mask_storeu_epi8(out, first_lanes(48), decode_bytes(values));
}

// The encoder's input 2 KiB ahead of a round, the three lines a round reads,
// which the processor's own prefetching brings too late for long texts. The
// address is reckoned as a number: it may lie past the input, which a
// prefetch never reads.
IDMINT_AVX512 inline void prefetch_ahead(const unsigned char* at) {
  const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(at) + 2048;
  for (std::uintptr_t line = 0; line < 3 * 64; line += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(ahead + line), _MM_HINT_T0);
  }
}

}  // namespace

// Steps that have 64 bytes to read take them with plain loads (the spread
// uses the first 48), four at a time; the last steps and groups with masked
// ones.
IDMINT_AVX512 std::size_t encode_avx512(const unsigned char* in, std::size_t n, char* out) {
  // Up to a step, one masked step and nothing else.
  if (n <= 48) {
    const std::size_t groups = n / 3;
    const __m512i bytes = _mm512_maskz_loadu_epi8(first_lanes(3 * groups), in);
    _mm512_mask_storeu_epi8(out, first_lanes(4 * groups), encode_step(bytes));
    return 3 * groups;
  }
  std::size_t done = 0;
  // Long texts first take the groups that bring the stores to a cache line's
  // start, so that none of them spans two lines.
  const std::size_t offset = reinterpret_cast<std::uintptr_t>(out) % 64;
  if (n >= aligned_from && offset % 4 == 0 && offset != 0) {
    const std::size_t groups = (64 - offset) / 4;
    const __m512i bytes = _mm512_maskz_loadu_epi8(first_lanes(3 * groups), in);
    _mm512_mask_storeu_epi8(out, first_lanes(4 * groups), encode_step(bytes));
    done = 3 * groups;
    out += 4 * groups;
  }
  for (; n - done >= 3 * 48 + 64; done += 4 * 48, out += 4 * 64) {
    prefetch_ahead(in + done);
    const __m512i b0 = _mm512_loadu_si512(in + done);
    const __m512i b1 = _mm512_loadu_si512(in + done + 48);
    const __m512i b2 = _mm512_loadu_si512(in + done + 96);
    const __m512i b3 = _mm512_loadu_si512(in + done + 144);
    _mm512_storeu_si512(out, encode_step(b0));
    _mm512_storeu_si512(out + 64, encode_step(b1));
    _mm512_storeu_si512(out + 128, encode_step(b2));
    _mm512_storeu_si512(out + 192, encode_step(b3));
  }
  for (; n - done >= 64; done += 48, out += 64) {
    _mm512_storeu_si512(out, encode_step(_mm512_loadu_si512(in + done)));
  }
  const __mmask64 step_in = first_lanes(48);
  for (; n - done >= 48; done += 48, out += 64) {
    _mm512_storeu_si512(out, encode_step(_mm512_maskz_loadu_epi8(step_in, in + done)));
  }
  const std::size_t groups = (n - done) / 3;
  if (groups != 0) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(first_lanes(3 * groups), in + done);
    _mm512_mask_storeu_epi8(out, first_lanes(4 * groups), encode_step(bytes));
    done += 3 * groups;
  }
  return done;
}

IDMINT_AVX512 std::size_t decode_avx512(const unsigned char* in, std::size_t n, char* out,
                                        std::size_t room) {
  // Up to a block, one masked step and nothing else.
  if (n <= 64) {
    const std::size_t groups = std::min(n / 4, room / 3);
    const __mmask64 lanes = first_lanes(4 * groups);
    __m512i outside;
    const __m512i values = decode_values(_mm512_maskz_loadu_epi8(lanes, in), outside);
    if (any_outside(outside, lanes)) return 0;
    _mm512_mask_storeu_epi8(out, first_lanes(3 * groups), decode_bytes(values));
    return 4 * groups;
  }
  std::size_t done = 0;
  // Long texts first take the groups that bring the loads to a cache line's
  // start, so that none of them spans two lines.
  const std::size_t offset = reinterpret_cast<std::uintptr_t>(in) % 64;
  if (n >= aligned_from && offset % 4 == 0 && offset != 0) {
    const std::size_t groups = (64 - offset) / 4;
    const __mmask64 lanes = first_lanes(4 * groups);
    __m512i outside;
    const __m512i values = decode_values(_mm512_maskz_loadu_epi8(lanes, in), outside);
    if (any_outside(outside, lanes)) return 0;
    _mm512_mask_storeu_epi8(out, first_lanes(3 * groups), decode_bytes(values));
    done = 4 * groups;
    out += 3 * groups;
    room -= 3 * groups;
  }
  // Every block decoded and stored untested, the test once at the end: texts
  // are nearly always well formed. When it fails, the blocks are decoded
  // again one at a time, and what the first pass stored past the last good
  // one lies among the bytes of groups the caller decodes afresh.
  const std::size_t blocks = std::min((n - done) / 64, room / 48);
  __m512i outside_any = _mm512_setzero_si512();
  // Two blocks a round, both loaded before the first store, which the
  // compiler could not move past it.
  const unsigned char* const at = in + done;
  std::size_t k = 0;
  for (; blocks - k >= 2; k += 2) {
    const __m512i c0 = _mm512_loadu_si512(at + 64 * k);
    const __m512i c1 = _mm512_loadu_si512(at + 64 * k + 64);
    __m512i outside0, outside1;
    const __m512i v0 = decode_values(c0, outside0);
    const __m512i v1 = decode_values(c1, outside1);
    outside_any = _mm512_ternarylogic_epi64(outside_any, outside0, outside1, 0xFE);
    store_block(out + 48 * k, v0);
    store_block(out + 48 * k + 48, v1);
  }
  if (k < blocks) {
    __m512i outside;
    const __m512i values = decode_values(_mm512_loadu_si512(at + 64 * k), outside);
    outside_any = _mm512_or_si512(outside_any, outside);
    store_block(out + 48 * k, values);
  }
  if (!any_outside(outside_any, every_lane)) {
    done += 64 * blocks;
    out += 48 * blocks;
    room -= 48 * blocks;
  }
  for (; n - done >= 64 && room >= 48; done += 64, out += 48, room -= 48) {
    __m512i outside;
    const __m512i values = decode_values(_mm512_loadu_si512(in + done), outside);
    if (any_outside(outside, every_lane)) return done;
    store_block(out, values);
  }
  // The last groups, up to sixteen at a time, with masked loads and stores:
  // lanes past the text read as zero, which is outside the alphabet, so only
  // the text's own lanes are tested.
  while (n - done >= 4) {
    const std::size_t groups = std::min<std::size_t>({(n - done) / 4, 16, room / 3});
    if (groups == 0) break;
    const __mmask64 lanes = first_lanes(4 * groups);
    __m512i outside;
    const __m512i values = decode_values(_mm512_maskz_loadu_epi8(lanes, in + done), outside);
    if (any_outside(outside, lanes)) break;
    _mm512_mask_storeu_epi8(out, first_lanes(3 * groups), decode_bytes(values));
    done += 4 * groups;
    out += 3 * groups;
    room -= 3 * groups;
  }
  return done;
}

}  // namespace idmint::base64_kernels

#endif
