#include "util/text/base64.h"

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
// shifts, and on little-endian machines by one store. The pad carries a flag
// in the top byte and no bits; characters outside the alphabet read as 0.
constexpr std::uint32_t pad_flag = 1u << 24;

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
    tables.place[k][static_cast<unsigned char>(pad)] = pad_flag;
  }
  return tables;
}

constexpr place_tables decode_table = make_place_tables();

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian = true;
#else
constexpr bool little_endian = false;
#endif

inline std::uint32_t group_bytes(const unsigned char* in) {
  return decode_table.place[0][in[0]] | decode_table.place[1][in[1]] |
         decode_table.place[2][in[2]] | decode_table.place[3][in[3]];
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

// One group, keeping each byte that is computed and lies inside the result.
// A pad adds no bits, so the group's other characters give the bytes.
inline void decode_group_checked(const unsigned char* in, std::size_t at, char* out,
                                 std::size_t size) {
  const std::uint32_t v = group_bytes(in);
  for (std::size_t k = 0; k < 3; ++k) {
    if (in[k + 1] != pad && at + k < size) out[at + k] = static_cast<char>(v >> (8 * k));
  }
}

// Any text: the pads of every group count, and each byte is kept only when
// it is computed and lies inside the result.
narrow_string decode_general(const narrow_string& text) {
  const std::size_t n = text.size();
  const std::size_t groups = n / 4;
  const std::size_t size = groups * 3 + n % 4 * 3 / 4 - count_pads(text.data(), groups);
  narrow_string bytes(size, '\0');
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t g = 0; g < groups; ++g, in += 4) {
    decode_group_checked(in, g * 3, &bytes[0], size);
  }
  return bytes;
}

}  // namespace

narrow_string base64_encode(const narrow_string& bytes) {
  const std::size_t n = bytes.size();
  const std::size_t groups = n / 3;
  const std::size_t tail = n % 3;
  // n is at most max_size(), about half the address space, so this cannot wrap.
  narrow_string text((n + 2) / 3 * 4, '\0');
  if (n == 0) return text;

  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* out = &text[0];
  for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    put_group(out, (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2]);
  }
  if (tail != 0) {
    // The missing bytes read as zero; their characters become pads.
    const std::uint32_t v =
        (std::uint32_t{in[0]} << 16) | (tail == 2 ? std::uint32_t{in[1]} << 8 : 0);
    put_group(out, v);
    out[3] = pad;
    if (tail == 1) out[2] = pad;
  }
  return text;
}

narrow_string base64_decode(const narrow_string& text) {
  const std::size_t n = text.size();
  const std::size_t groups = n / 4;
  const std::size_t tail = n % 4 * 3 / 4;
  // First as if pads stood only in the last group, as in well-formed text;
  // a pad met earlier sends the text to the general path. The result is
  // sized from the length alone and cut to the last group's pads at the end.
  const std::size_t full = groups * 3 + tail;
  narrow_string bytes(full, '\0');  // the one object returned, built in place
  if (groups == 0) return bytes;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* last = in + 4 * (groups - 1);
  const std::size_t last_pads = (last[1] == pad) + (last[2] == pad) + (last[3] == pad);
  const std::size_t size = groups * 3 + tail - last_pads;
  char* out = &bytes[0];

  // The bulk: every group but the last, two at a time where an eight-byte
  // store fits. Its two extra bytes are zero and lie inside the zero-filled
  // full length; they are either written again or cut off.
  const std::size_t bulk = groups - 1;
  std::uint32_t flags = 0;
  std::size_t g = 0;
  if (little_endian) {
    // Pairs i with 6i + 8 <= full.
    const std::size_t fit = full >= 8 ? (full - 8) / 6 + 1 : 0;
    const std::size_t pairs = bulk / 2 < fit ? bulk / 2 : fit;
    for (const unsigned char* const stop = in + 8 * pairs; in != stop; in += 8, out += 6) {
      const std::uint32_t v0 = group_bytes(in);
      const std::uint32_t v1 = group_bytes(in + 4);
      flags |= v0 | v1;
      const std::uint64_t both = v0 | (std::uint64_t{v1} << 24);
      std::memcpy(out, &both, 8);
    }
    g = 2 * pairs;
  }
  for (; g < bulk; ++g, in += 4, out += 3) {
    const std::uint32_t v = group_bytes(in);
    flags |= v;
    out[0] = static_cast<char>(v);
    out[1] = static_cast<char>(v >> 8);
    out[2] = static_cast<char>(v >> 16);
  }
  if ((flags & pad_flag) != 0) {
    bytes = decode_general(text);
    return bytes;
  }
  // The last group: one or two pads that end it, as in well-formed text,
  // drop its last bytes; other pads go by the general rule.
  const std::uint32_t v = group_bytes(in);
  const bool padded_end = last_pads == 0 || (last_pads == 1 && in[3] == pad) ||
                          (last_pads == 2 && in[2] == pad && in[3] == pad);
  if (padded_end) {
    out[0] = static_cast<char>(v);
    if (last_pads < 2) out[1] = static_cast<char>(v >> 8);
    if (last_pads < 1) out[2] = static_cast<char>(v >> 16);
  } else {
    decode_group_checked(in, bulk * 3, &bytes[0], size);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace idmint
