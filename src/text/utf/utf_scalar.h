// The scalar transcoder, one character at a time: the reference for every
// path, and the part of each vector path that starts and ends a text.
//
// A piece of ill-formed UTF-8 becomes one U+FFFD: a byte that cannot start a
// sequence, or the longest start of a sequence that stays well formed, where
// a second byte that makes a three- or four-byte sequence overlong, a
// surrogate or above U+10FFFF belongs to the piece. An unpaired surrogate
// becomes U+FFFD in UTF-8. Look-aheads stop at the terminating zero, which is
// never a continuation byte or a low surrogate, so none reads past it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmint::utf {

constexpr char16_t replacement = 0xFFFD;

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

// Decodes the sequence that starts with the byte s[0] >= 0x80 into out;
// returns the bytes taken.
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

// Converts the UTF-8 of [s, end) into out; returns the end of the output.
inline char16_t* decode_range(const unsigned char* s, const unsigned char* end, char16_t* out) {
  while (s < end) {
    if (*s < 0x80) {
      *out++ = *s++;
    } else {
      s += decode_sequence(s, out);
    }
  }
  return out;
}

// Resumes UTF-8 conversion at p, which a vector loop left behind the last
// character it wrote whole: the low surrogate of a four-byte sequence whose
// lead byte was its last byte may still be owed, and the continuation bytes
// of the last characters it wrote are skipped. Well-formed text only.
inline void finish_well_formed(const unsigned char* p, const unsigned char* end, char16_t* out) {
  if (p[-1] >= 0xF0) {
    *out++ = static_cast<char16_t>(0xDC00 | ((p[1] & 0x0F) << 6) | (p[2] & 0x3F));
    p += 3;
  }
  while (p < end && is_continuation(*p)) ++p;
  decode_range(p, end, out);
}

// UTF-16 units in UTF-8 bytes: one, two or three each, four for a pair.
inline std::size_t utf8_bytes(const char16_t* text, std::size_t length) {
  std::size_t bytes = length;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t u = text[i];
    bytes += (u >= 0x80) + (u >= 0x800);
    if (is_high_surrogate(u) && is_low_surrogate(text[i + 1])) bytes -= 2;
  }
  return bytes;
}

// Converts the UTF-16 of [in, end) into out; returns the end of the output.
inline char* encode_range(const char16_t* in, const char16_t* end, char* out) {
  while (in < end) {
    const unsigned u = *in++;
    if (u < 0x80) {
      *out++ = static_cast<char>(u);
    } else if (u < 0x800) {
      out[0] = static_cast<char>(0xC0 | (u >> 6));
      out[1] = static_cast<char>(0x80 | (u & 0x3F));
      out += 2;
    } else if (is_high_surrogate(static_cast<char16_t>(u)) && is_low_surrogate(*in)) {
      const std::uint32_t cp = 0x10000u + ((u & 0x3FFu) << 10) + (*in++ & 0x3FFu);
      out[0] = static_cast<char>(0xF0 | (cp >> 18));
      out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (cp & 0x3F));
      out += 4;
    } else {
      const unsigned c = is_surrogate(static_cast<char16_t>(u)) ? replacement : u;
      out[0] = static_cast<char>(0xE0 | (c >> 12));
      out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (c & 0x3F));
      out += 3;
    }
  }
  return out;
}

// Resumes UTF-16 conversion at p, which a vector loop may have left between
// the two units of a pair it wrote.
inline void finish_utf8(const char16_t* p, const char16_t* end, char* out) {
  if (is_low_surrogate(p[0]) && is_high_surrogate(p[-1])) ++p;
  encode_range(p, end, out);
}

}  // namespace idmint::utf
