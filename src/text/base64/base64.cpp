#include "text/base64/base64.h"

#include "platform/processor_features.h"
#include "platform/syscalls.h"
#include "text/base64/base64_kernels.h"
#include "text/base64/base64_paths.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace idmint {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char pad = '=';

// Two output characters for every 12 bits of input, so one lookup per half
// group.
struct digit_pairs {
  char text[4096][2];
};

constexpr digit_pairs make_digit_pairs() {
  digit_pairs pairs{};
  for (int v = 0; v < 4096; ++v) {
    pairs.text[v][0] = alphabet[v >> 6];
    pairs.text[v][1] = alphabet[v & 63];
  }
  return pairs;
}

constexpr digit_pairs pair_table = make_digit_pairs();

// Each character's contribution to the three bytes of its group, one table
// per place: byte k of the group in bits 8k to 8k+7, so the bytes come out by
// shifts, and on little-endian machines by one store. A pad carries no bits
// and a flag of its place in the top byte (bit 27 - k for place k), so a
// group's top byte says where its pads are; characters outside the alphabet
// read as 0.
constexpr std::uint32_t pad_flags = 0xFFu << 24;

struct place_tables {
  std::uint32_t place[4][256];
};

constexpr std::uint32_t in_byte_order(std::uint32_t group) {
  return (group >> 16) | (group & 0xFF00) | ((group & 0xFF) << 16);
}

constexpr place_tables make_place_tables() {
  place_tables tables{};
  for (int k = 0; k < 4; ++k) {
    for (std::uint32_t v = 0; v < 64; ++v) {
      tables.place[k][static_cast<unsigned char>(alphabet[v])] = in_byte_order(v << (18 - 6 * k));
    }
    tables.place[k][static_cast<unsigned char>(pad)] = 1u << (27 - k);
  }
  return tables;
}

constexpr place_tables decode_table = make_place_tables();

// By a last group's pad places (its top byte): how many pads it counts (those
// past the first place), and when they end it as in well-formed text ("xxx=",
// "xx=="), which only shortens the result, the mask of the bytes it still
// gives; zero otherwise.
struct pad_ending {
  std::uint32_t kept;
  std::uint32_t pads;
};

struct pad_endings {
  pad_ending of[16];
};

constexpr pad_endings make_pad_endings() {
  pad_endings endings{};
  for (std::uint32_t places = 0; places < 16; ++places) {
    endings.of[places].pads = (places & 1) + (places >> 1 & 1) + (places >> 2 & 1);
  }
  endings.of[0].kept = 0xFFFFFF;
  endings.of[1].kept = 0xFFFF;
  endings.of[3].kept = 0xFF;
  return endings;
}

constexpr pad_endings ending_table = make_pad_endings();

inline pad_ending ending_of(std::uint32_t group) {
  return ending_table.of[group >> 24];
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian = true;
#else
constexpr bool little_endian = false;
#endif

inline std::uint32_t group_bytes(const unsigned char* in) {
  return decode_table.place[0][in[0]] | decode_table.place[1][in[1]] |
         decode_table.place[2][in[2]] | decode_table.place[3][in[3]];
}

inline void put_bytes(char* out, std::uint32_t v) {
  out[0] = static_cast<char>(v);
  out[1] = static_cast<char>(v >> 8);
  out[2] = static_cast<char>(v >> 16);
}

inline void put_group(char* out, std::uint32_t v) {
  std::memcpy(out, pair_table.text[v >> 12], 2);
  std::memcpy(out + 2, pair_table.text[v & 0xFFF], 2);
}

// Pads in the second to fourth place of the whole groups; a pad in the first
// place of a group is not counted.
std::size_t count_pads(const char* text, std::size_t groups) {
  const void* first = std::memchr(text, pad, groups * 4);
  if (first == nullptr) return 0;
  std::size_t count = 0;
  for (std::size_t i = static_cast<std::size_t>(static_cast<const char*>(first) - text);
       i < groups * 4; ++i) {
    if (text[i] == pad && i % 4 != 0) ++count;
  }
  return count;
}

// One group by the general rule: each byte inside the result is the computed
// one, or zero in a pad's place. A pad adds no bits, so the group's other
// characters give the bytes.
inline void decode_group_exact(const unsigned char* in, std::size_t at, char* out,
                               std::size_t size) {
  const std::uint32_t v = group_bytes(in);
  for (std::size_t k = 0; k < 3 && at + k < size; ++k) {
    out[at + k] = in[k + 1] == pad ? '\0' : static_cast<char>(v >> (8 * k));
  }
}

// The bulk held a pad: every pad of the whole groups counts. The groups before
// the first pad are right as decoded; the rest are decoded again, and the
// result is cut to its length in place.
void decode_general(const narrow_string& text, narrow_string& bytes) {
  const std::size_t groups = text.size() / 4;
  // The last group's pads are already off the length.
  const std::size_t exact = bytes.size() - count_pads(text.data(), groups - 1);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t first =
      static_cast<std::size_t>(static_cast<const unsigned char*>(std::memchr(in, pad, groups * 4)) -
                               in) /
      4;
  for (std::size_t g = first; g < groups; ++g)
    decode_group_exact(in + 4 * g, 3 * g, &bytes[0], exact);
  bytes.resize(exact);
}

void encode_groups(const unsigned char* in, std::size_t n, char* out) {
  for (const unsigned char* const stop = in + n / 3 * 3; in != stop; in += 3, out += 4) {
    put_group(out, (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2]);
  }
  const std::size_t tail = n % 3;
  if (tail != 0) {
    // The missing bytes read as zero; their characters become pads.
    const std::uint32_t v =
        (std::uint32_t{in[0]} << 16) | (tail == 2 ? std::uint32_t{in[1]} << 8 : 0);
    put_group(out, v);
    out[3] = pad;
    if (tail == 1) out[2] = pad;
  }
}

using encode_kernel = std::size_t (*)(const unsigned char*, std::size_t, char*);
using decode_kernel = std::size_t (*)(const unsigned char*, std::size_t, char*, std::size_t);

std::size_t no_encode_kernel(const unsigned char*, std::size_t, char*) {
  return 0;
}
std::size_t no_decode_kernel(const unsigned char*, std::size_t, char*, std::size_t) {
  return 0;
}

// A result that fits the string's inline buffer (15 characters in the
// standard libraries we build with) is made there at its full inline length,
// a fixed-size fill with no call, and cut to its length.
constexpr std::size_t inline_chars = 15;

__attribute__((noinline)) narrow_string encode_short(const unsigned char* in, std::size_t n) {
  narrow_string text(inline_chars, '\0');
  encode_groups(in, n, &text[0]);
  const std::size_t size = (n + 2) / 3 * 4;
  text.resize(size < inline_chars ? size : inline_chars);
  return text;
}

// Every group by the general rule; returns the pads counted.
__attribute__((noinline)) std::size_t decode_short_general(const unsigned char* in,
                                                           std::size_t groups, char* out) {
  std::size_t pads = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const unsigned char* group = in + 4 * g;
    pads += (group[1] == pad) + (group[2] == pad) + (group[3] == pad);
    decode_group_exact(group, 3 * g, out, inline_chars);
  }
  return pads;
}

// Texts without pads or with those of well-formed text, the usual cases, in
// one pass; others by the general rule. Kept out of line, so that longer
// texts reach their path without this one's register saves.
__attribute__((noinline)) narrow_string decode_short(const unsigned char* in, std::size_t n) {
  narrow_string bytes(inline_chars, '\0');
  char* out = &bytes[0];
  const std::size_t groups = n / 4;
  std::size_t size = groups * 3 + n % 4 * 3 / 4;
  if (groups != 0) {
    std::uint32_t flags = 0;
    std::size_t g = 0;
    for (; g + 1 < groups; ++g) {
      const std::uint32_t v = group_bytes(in + 4 * g);
      flags |= v;
      put_bytes(out + 3 * g, v);
    }
    const std::uint32_t last = group_bytes(in + 4 * g);
    const pad_ending ending = ending_of(last);
    if ((flags & pad_flags) == 0 && ending.kept != 0) {
      // The pads' places, inside the buffer, are zero.
      put_bytes(out + 3 * g, last & ending.kept);
      size -= ending.pads;
    } else {
      size -= decode_short_general(in, groups, out);
    }
  }
  // Never longer than the buffer, which the compiler is told: a shrink only.
  bytes.resize(size < inline_chars ? size : inline_chars);
  return bytes;
}

// Up to this many bytes to encode or characters to decode, the result fits
// the inline buffer.
constexpr std::size_t short_bytes = inline_chars / 4 * 3;
constexpr std::size_t short_chars = inline_chars / 3 * 4;

// Longer inputs (decode_long has five groups or more), one pair of these for
// each path; the kernel runs for inputs of at least `least` bytes. Each
// returns one named object, so the result is built in the caller's place.
template <encode_kernel kernel, std::size_t least>
narrow_string encode_long(const narrow_string& bytes) {
  const std::size_t n = bytes.size();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  // n is at most max_size(), about half the address space, so this cannot wrap.
  narrow_string text((n + 2) / 3 * 4, '\0');
  char* out = &text[0];
  const std::size_t done = n >= least ? kernel(in, n, out) : 0;
  encode_groups(in + done, n - done, out + done / 3 * 4);
  return text;
}

template <decode_kernel kernel, std::size_t least>
narrow_string decode_long(const narrow_string& text) {
  const std::size_t n = text.size();
  const std::size_t groups = n / 4;
  const std::size_t bulk = groups - 1;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  // Sized as if pads stood only in the last group, as in well-formed text;
  // a pad met earlier sends the text to the general rule, which shortens it.
  const std::uint32_t last = group_bytes(in + 4 * bulk);
  const pad_ending ending = ending_of(last);
  const std::size_t size = groups * 3 + n % 4 * 3 / 4 - ending.pads;
  narrow_string bytes(size, '\0');
  char* out = &bytes[0];

  // The bulk: every group but the last, each of whose bytes the loops below
  // write whatever the kernel left there. Stores past the bulk write zeros
  // inside the result.
  std::size_t g = 0;
  if (4 * bulk >= least) g = kernel(in, 4 * bulk, out, size) / 4;
  const unsigned char* at = in + 4 * g;
  char* to = out + 3 * g;
  std::uint32_t flags = 0;
  // Two groups per eight-byte store, while the store ends inside the result:
  // up to the bulk's end when the last group gives two bytes or more.
  const std::size_t pairs_end = size >= 3 * bulk + 2 ? bulk : bulk - 1;
  if (little_endian && pairs_end > g) {
    for (const unsigned char* const stop = at + (pairs_end - g) / 2 * 8; at != stop;
         at += 8, to += 6) {
      const std::uint32_t v0 = group_bytes(at);
      const std::uint32_t v1 = group_bytes(at + 4);
      flags |= v0 | v1;
      const std::uint64_t both = v0 | (std::uint64_t{v1} << 24);
      std::memcpy(to, &both, 8);
    }
  }
  for (const unsigned char* const stop = in + 4 * bulk; at != stop; at += 4, to += 3) {
    const std::uint32_t v = group_bytes(at);
    flags |= v;
    put_bytes(to, v);
  }
  if ((flags & pad_flags) != 0) {
    decode_general(text, bytes);
    return bytes;
  }
  // The last group: pads that end it as in well-formed text have already
  // shortened the result, and their places stay zero; other pads go by the
  // general rule.
  if (ending.kept != 0) {
    to[0] = static_cast<char>(last);
    if (ending.pads < 2) to[1] = static_cast<char>(last >> 8);
    if (ending.pads < 1) to[2] = static_cast<char>(last >> 16);
  } else {
    decode_group_exact(at, 3 * bulk, out, size);
  }
  return bytes;
}

using codec = narrow_string (*)(const narrow_string&);

struct path_codecs {
  codec encode, decode;
};

path_codecs codecs_of(base64_path path) {
  using namespace base64_kernels;
  switch (path) {
#if defined(__i386__) || defined(__x86_64__)
    // Masked steps take even a few groups in one step.
    case base64_path::avx512:
      return {encode_long<encode_avx512, 12>, decode_long<decode_avx512, 16>};
    case base64_path::avx2:
      return {encode_long<encode_avx2, 16>, decode_long<decode_avx2, 16>};
    case base64_path::ssse3:
      return {encode_long<encode_ssse3, 16>, decode_long<decode_ssse3, 16>};
#endif
    default:
      return {encode_long<no_encode_kernel, ~std::size_t{0}>,
              decode_long<no_decode_kernel, ~std::size_t{0}>};
  }
}

narrow_string encode_first(const narrow_string& bytes);
narrow_string decode_first(const narrow_string& text);

// Constant-initialised, so a call from another unit's static constructor
// finds them set.
std::atomic<codec> chosen_encode{encode_first};
std::atomic<codec> chosen_decode{decode_first};

narrow_string encode_first(const narrow_string& bytes) {
  choose_base64_path();
  return chosen_encode.load(std::memory_order_acquire)(bytes);
}

narrow_string decode_first(const narrow_string& text) {
  choose_base64_path();
  return chosen_decode.load(std::memory_order_acquire)(text);
}

}  // namespace

base64_path base64_path_for(std::uint32_t features) {
  using namespace platform;
  const std::uint32_t avx512 = feature_avx512f | feature_avx512bw | feature_avx512vbmi;
  if ((features & avx512) == avx512) return base64_path::avx512;
  if ((features & feature_avx2) != 0) return base64_path::avx2;
  if ((features & feature_ssse3) != 0) return base64_path::ssse3;
  return base64_path::scalar;
}

base64_path choose_base64_path() {
  const base64_path path = base64_path_for(platform::syscalls().processor_features());
  const path_codecs codecs = codecs_of(path);
  chosen_encode.store(codecs.encode, std::memory_order_release);
  chosen_decode.store(codecs.decode, std::memory_order_release);
  return path;
}

// Short inputs take the portable code on every path, with no call through
// the pointers.
narrow_string base64_encode(const narrow_string& bytes) {
  if (bytes.size() <= short_bytes) {
    return encode_short(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  return chosen_encode.load(std::memory_order_acquire)(bytes);
}

narrow_string base64_decode(const narrow_string& text) {
  if (text.size() <= short_chars) {
    return decode_short(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  return chosen_decode.load(std::memory_order_acquire)(text);
}

}  // namespace idmint
