#include "util/text/base64.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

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

// Each character's digit value already shifted into its place of the 24-bit
// group, one table per place. The pad carries a flag bit above the group;
// characters outside the alphabet read as 0.
constexpr std::uint32_t pad_flag = 1u << 24;

struct place_tables {
  std::uint32_t place[4][256];
};

constexpr place_tables make_place_tables() {
  place_tables tables{};
  for (int k = 0; k < 4; ++k) {
    for (std::uint32_t v = 0; v < 64; ++v) {
      tables.place[k][static_cast<unsigned char>(alphabet[v])] = v << (18 - 6 * k);
    }
    tables.place[k][static_cast<unsigned char>(pad)] = pad_flag;
  }
  return tables;
}

constexpr place_tables decode_table = make_place_tables();

inline std::uint32_t group_bits(const unsigned char* in) {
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

// One group that holds a pad or whose bytes may fall past the result: each
// byte is kept only when it is computed and lies inside the result.
void decode_group_checked(const unsigned char* in, std::size_t at, char* out, std::size_t size) {
  const bool pad1 = in[1] == pad, pad2 = in[2] == pad, pad3 = in[3] == pad;
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    if (in[k] != pad) v |= decode_table.place[k][in[k]];
  }
  if (!pad1 && at < size) out[at] = static_cast<char>(v >> 16);
  if (!pad2 && at + 1 < size) out[at + 1] = static_cast<char>(v >> 8);
  if (!pad3 && at + 2 < size) out[at + 2] = static_cast<char>(v);
}

}  // namespace

narrow_string base64_encode(const narrow_string& bytes) {
  const std::size_t n = bytes.size();
  const std::size_t groups = n / 3;
  const std::size_t tail = n % 3;
  narrow_string text;
  if (groups + 1 > text.max_size() / 4) throw std::length_error("base64_encode");
  text.resize((groups + (tail != 0 ? 1 : 0)) * 4);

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
  const std::size_t size = groups * 3 + (n % 4) * 3 / 4 - count_pads(text.data(), groups);
  narrow_string bytes(size, '\0');
  if (size == 0) return bytes;

  const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
  char* out = &bytes[0];
  // Groups whose three bytes all lie inside the result.
  const std::size_t inside = size / 3 < groups ? size / 3 : groups;
  std::size_t g = 0;
  for (; g < inside; ++g, in += 4) {
    const std::uint32_t v = group_bits(in);
    if ((v & pad_flag) != 0) {
      decode_group_checked(in, g * 3, out, size);
      continue;
    }
    out[g * 3] = static_cast<char>(v >> 16);
    out[g * 3 + 1] = static_cast<char>(v >> 8);
    out[g * 3 + 2] = static_cast<char>(v);
  }
  for (; g < groups; ++g, in += 4) decode_group_checked(in, g * 3, out, size);
  return bytes;
}

}  // namespace idmint
