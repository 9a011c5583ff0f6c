#include "util/text/utf_conversion.h"

#include <cstdint>
#include <cstring>
#include <string>

// A transcoder of our own that gives what the Windows conversions give,
// ill-formed input included (see the header). Both directions rely on the
// input's terminating zero: it is never a continuation byte or a low
// surrogate, so a look ahead stops at it and never reads past it.

namespace idmint {

namespace {

constexpr char16_t replacement = 0xFFFD;
constexpr std::uint64_t high_bits8 = 0x8080808080808080ull;

inline bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}
inline bool is_high_surrogate(char16_t u) {
  return (u & 0xFC00) == 0xD800;
}
inline bool is_low_surrogate(char16_t u) {
  return (u & 0xFC00) == 0xDC00;
}
inline bool is_surrogate(char16_t u) {
  return (u & 0xF800) == 0xD800;
}

// Decodes the sequence that starts with the byte b0 >= 0x80 at s into out;
// returns the bytes taken. Overlong forms, surrogates and values above
// U+10FFFF are caught at the second byte, which then belongs to the piece.
inline std::size_t decode_sequence(const unsigned char* s, char16_t*& out) {
  const unsigned b0 = s[0];
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!is_continuation(s[1])) {
      *out++ = replacement;
      return 1;
    }
    *out++ = static_cast<char16_t>(((b0 & 0x1F) << 6) | (s[1] & 0x3F));
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!is_continuation(s[1])) {
      *out++ = replacement;
      return 1;
    }
    // Bits 15 to 6 of the code point.
    const unsigned top = ((b0 & 0x0F) << 6) | (s[1] & 0x3F);
    if (top < 0x20 || (top >= 0x360 && top < 0x380) || !is_continuation(s[2])) {
      *out++ = replacement;
      return 2;
    }
    *out++ = static_cast<char16_t>((top << 6) | (s[2] & 0x3F));
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!is_continuation(s[1])) {
      *out++ = replacement;
      return 1;
    }
    // Bits 20 to 12 of the code point.
    const unsigned top = ((b0 & 0x07) << 6) | (s[1] & 0x3F);
    if (top < 0x10 || top > 0x10F || !is_continuation(s[2])) {
      *out++ = replacement;
      return 2;
    }
    if (!is_continuation(s[3])) {
      *out++ = replacement;
      return 3;
    }
    const std::uint32_t above = ((top << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu)) - 0x10000u;
    out[0] = static_cast<char16_t>(0xD800 | (above >> 10));
    out[1] = static_cast<char16_t>(0xDC00 | (above & 0x3FF));
    out += 2;
    return 4;
  }
  // A continuation byte, C0, C1 or F5 to FF: never the start of a sequence.
  *out++ = replacement;
  return 1;
}

inline char* put_three(char* out, unsigned u) {
  out[0] = static_cast<char>(0xE0 | (u >> 12));
  out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (u & 0x3F));
  return out + 3;
}

}  // namespace

wide_string utf8_to_utf16(const char* text) {
  if (text == nullptr) return {};
  const std::size_t length = std::strlen(text);
  // No byte yields more than one unit, so the byte count bounds the result.
  wide_string result(length, u'\0');
  if (length == 0) return result;

  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = s + length;
  char16_t* const first = &result[0];
  char16_t* out = first;
  while (s < end) {
    if (*s < 0x80) {
      if (end - s >= 8) {
        std::uint64_t word;
        std::memcpy(&word, s, 8);
        if ((word & high_bits8) == 0) {
          for (int i = 0; i < 8; ++i) out[i] = s[i];
          s += 8;
          out += 8;
          continue;
        }
      }
      *out++ = *s++;
      continue;
    }
    s += decode_sequence(s, out);
  }
  result.resize(static_cast<std::size_t>(out - first));
  return result;
}

narrow_string utf16_to_utf8(const wide_char* text) {
  if (text == nullptr) return {};
  const std::size_t length = std::char_traits<wide_char>::length(text);

  // Exact size first: one byte per unit, one more from U+0080, one more
  // from U+0800; a surrogate pair takes four bytes for its two units, an
  // unpaired surrogate the three of U+FFFD.
  std::size_t extra = 0;
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t u = text[i];
    extra += (u >= 0x80) + (u >= 0x800);
    pairs += static_cast<std::size_t>(is_high_surrogate(u)) & is_low_surrogate(text[i + 1]);
  }
  narrow_string result(length + extra - 2 * pairs, '\0');
  if (result.empty()) return result;

  char* out = &result[0];
  if (extra == 0) {
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>(text[i]);
    return result;
  }
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned u = text[i];
    if (u < 0x80) {
      *out++ = static_cast<char>(u);
    } else if (u < 0x800) {
      out[0] = static_cast<char>(0xC0 | (u >> 6));
      out[1] = static_cast<char>(0x80 | (u & 0x3F));
      out += 2;
    } else if (!is_surrogate(static_cast<char16_t>(u))) {
      out = put_three(out, u);
    } else if (is_high_surrogate(static_cast<char16_t>(u)) && is_low_surrogate(text[i + 1])) {
      const std::uint32_t cp = 0x10000u + ((u & 0x3FFu) << 10) + (text[i + 1] & 0x3FFu);
      out[0] = static_cast<char>(0xF0 | (cp >> 18));
      out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (cp & 0x3F));
      out += 4;
      ++i;
    } else {
      out = put_three(out, replacement);
    }
  }
  return result;
}

}  // namespace idmint
