// The Base64 rules spelled out one character at a time, with an alphabet of
// their own, to judge the codec by: nothing here comes from the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace idmint::test {

// Bit by bit, the way RFC 4648 describes it.
inline std::string reference_encode(std::string_view bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = 0;
    std::size_t have = 0;
    for (; have < 3 && i + have < bytes.size(); ++have) {
      v |= std::uint32_t{static_cast<unsigned char>(bytes[i + have])} << (16 - 8 * have);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      text += k <= have ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return text;
}

// Whole groups of four, no character skipped. A character's value is its
// place in the 65 characters below ('=' is 64), or 0 outside them. A pad in
// the second to fourth place drops the byte it would end and shortens the
// result by one; bytes nothing computes are zero.
inline std::string reference_decode(std::string_view text) {
  static const char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  const auto value = [](char c) -> unsigned {
    for (unsigned i = 0; i < 65; ++i) {
      if (alphabet[i] == c) return i;
    }
    return 0;
  };
  const std::size_t groups = text.size() / 4;
  std::size_t pads = 0;
  for (std::size_t i = 0; i < groups * 4; ++i) pads += i % 4 != 0 && text[i] == '=';
  std::string bytes(text.size() * 3 / 4 - pads, '\0');
  const auto put = [&bytes](std::size_t at, unsigned v) {
    if (at < bytes.size()) bytes[at] = static_cast<char>(v % 256);
  };
  for (std::size_t g = 0; g < groups; ++g) {
    const unsigned c0 = value(text[4 * g]), c1 = value(text[4 * g + 1]);
    const unsigned c2 = value(text[4 * g + 2]), c3 = value(text[4 * g + 3]);
    if (c3 != 64) put(3 * g + 2, c2 % 4 * 64 + c3);
    if (c2 != 64) put(3 * g + 1, c1 % 16 * 16 + c2 / 4);
    if (c1 != 64) put(3 * g, c0 % 64 * 4 + c1 / 16);
  }
  return bytes;
}

}  // namespace idmint::test
