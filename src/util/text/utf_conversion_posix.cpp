#include "util/text/utf_conversion.h"

#include <cstdint>
#include <cstring>

// A transcoder of our own that gives what the Windows conversions give,
// ill-formed input included (see the header). Both directions rely on the
// input's terminating zero: it is never a continuation byte or a low
// surrogate, so a look ahead stops at it and never reads past it.

namespace idmint {

namespace {

constexpr char16_t replacement = 0xFFFD;
constexpr std::uint64_t high_bits8 = 0x8080808080808080ull;
constexpr std::ptrdiff_t stretch_bytes = 2048;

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

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian = true;
#else
constexpr bool little_endian = false;
#endif

// Writes the four bytes of `bytes`, the first in its low eight bits.
inline void store4(char* out, std::uint32_t bytes) {
  if (little_endian) {
    std::memcpy(out, &bytes, 4);
  } else {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(bytes >> (8 * k));
  }
}

inline std::uint32_t three_bytes(unsigned u) {
  return (0xE0 | (u >> 12)) | ((0x80 | ((u >> 6) & 0x3F)) << 8) | ((0x80 | (u & 0x3F)) << 16);
}

constexpr std::size_t chunk_bytes = 2048;

// ASCII other than the terminating zero.
inline bool is_ascii_char(unsigned u) {
  return u - 1u < 0x7Fu;
}

// Converts units from `in` until the terminator (true) or until `out` has
// reached `limit` (false); one character writes at most four bytes past it.
inline bool convert_utf16(const wide_char*& in, char*& out, const char* limit) {
  // A leading run of ASCII, four at a time. Each unit is read only after the
  // one before it was found not to be the terminator.
  while (limit - out >= 4 && is_ascii_char(in[0]) && is_ascii_char(in[1]) && is_ascii_char(in[2]) &&
         is_ascii_char(in[3])) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(in[k]);
    in += 4;
    out += 4;
  }
  // Then one character at a time: mixed text would mispredict the attempt.
  while (out < limit) {
    const unsigned u = *in;
    if (is_ascii_char(u)) {
      *out++ = static_cast<char>(u);
      ++in;
      continue;
    }
    if (u == 0) return true;
    ++in;
    if (u < 0x800) {
      store4(out, (0xC0 | (u >> 6)) | ((0x80 | (u & 0x3F)) << 8));
      out += 2;
    } else if (!is_surrogate(static_cast<char16_t>(u))) {
      store4(out, three_bytes(u));
      out += 3;
    } else if (is_high_surrogate(static_cast<char16_t>(u)) && is_low_surrogate(*in)) {
      const std::uint32_t cp = 0x10000u + ((u & 0x3FFu) << 10) + (*in++ & 0x3FFu);
      store4(out, (0xF0 | (cp >> 18)) | ((0x80 | ((cp >> 12) & 0x3F)) << 8) |
                      ((0x80 | ((cp >> 6) & 0x3F)) << 16) | ((0x80 | (cp & 0x3F)) << 24));
      out += 4;
    } else {
      store4(out, three_bytes(replacement));
      out += 3;
    }
  }
  return false;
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
    // Each stretch starts with its leading ASCII eight bytes at a time, then
    // goes one character at a time: mixed text would mispredict the attempt.
    const unsigned char* const stretch_end = end - s > stretch_bytes ? s + stretch_bytes : end;
    std::uint64_t word;
    while (stretch_end - s >= 8 && (std::memcpy(&word, s, 8), (word & high_bits8) == 0)) {
      for (int i = 0; i < 8; ++i) out[i] = s[i];
      s += 8;
      out += 8;
    }
    while (s < stretch_end) {
      if (*s < 0x80) {
        *out++ = *s++;
      } else {
        s += decode_sequence(s, out);
      }
    }
  }
  result.resize(static_cast<std::size_t>(out - first));
  return result;
}

narrow_string utf16_to_utf8(const wide_char* text) {
  narrow_string result;  // the one object returned, built in place
  if (text == nullptr) return result;
  // One pass: the text's length is not known ahead, so it is converted in
  // chunks into a small buffer, with room for one more character past its
  // limit, and appended.
  char chunk[chunk_bytes + 4];
  for (;;) {
    char* out = chunk;
    const bool done = convert_utf16(text, out, chunk + chunk_bytes);
    result.append(chunk, static_cast<std::size_t>(out - chunk));
    if (done) return result;
  }
}

}  // namespace idmint
