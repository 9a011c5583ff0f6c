// The scalar path. UTF-8 is taken eight ASCII bytes at a time where it can
// be, and one character at a time otherwise.
#include "text/utf/utf_conversion_paths.h"
#include "text/utf/utf_scalar.h"

#include <cstring>
#include <string>

namespace idmint::utf {

namespace {

constexpr std::uint64_t high_bits8 = 0x8080808080808080ull;

inline bool ascii8(const unsigned char* s) {
  std::uint64_t word;
  std::memcpy(&word, s, 8);
  return (word & high_bits8) == 0;
}

// The scalar path takes every text as the front takes ill-formed text: by
// the scalar functions, which convert any UTF-8.
bool measure_any_utf8(const unsigned char*, std::size_t*, std::size_t*) {
  return false;
}

bool to_any_utf16(const unsigned char* text, std::size_t length, char16_t* out, std::size_t) {
  scalar_to_utf16(text, length, out);
  return true;
}

std::size_t measure_utf16(const char16_t* text, std::size_t* length) {
  *length = std::char_traits<char16_t>::length(text);
  return utf8_bytes(text, *length);
}

void to_utf8(const char16_t* text, std::size_t length, char* out, std::size_t) {
  encode_range(text, text + length, out);
}

wide_string widen_ascii(const unsigned char* text, std::size_t length) {
  return wide_string(text, text + length);
}

narrow_string narrow_ascii(const char16_t* text, std::size_t length) {
  return narrow_string(text, text + length);
}

}  // namespace

std::size_t scalar_count_utf16(const unsigned char* s, std::size_t length) {
  const unsigned char* const end = s + length;
  std::size_t units = 0;
  char16_t scratch[2];
  while (s < end) {
    if (end - s >= 8 && ascii8(s)) {
      s += 8;
      units += 8;
    } else if (*s < 0x80) {
      ++s;
      ++units;
    } else {
      char16_t* out = scratch;
      s += decode_sequence(s, out);
      units += static_cast<std::size_t>(out - scratch);
    }
  }
  return units;
}

char16_t* scalar_to_utf16(const unsigned char* s, std::size_t length, char16_t* out) {
  const unsigned char* const end = s + length;
  while (s < end) {
    if (end - s >= 8 && ascii8(s)) {
      for (int i = 0; i < 8; ++i) out[i] = s[i];
      s += 8;
      out += 8;
    } else if (*s < 0x80) {
      *out++ = *s++;
    } else {
      s += decode_sequence(s, out);
    }
  }
  return out;
}

const paths scalar_paths = {"scalar", measure_any_utf8, to_any_utf16, measure_utf16,
                            to_utf8,  widen_ascii,      narrow_ascii};

}  // namespace idmint::utf
