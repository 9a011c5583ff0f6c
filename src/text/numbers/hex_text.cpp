#include "text/numbers/hex_text.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace idmint {

namespace {

// Two digits per byte value, so a byte costs one two-byte copy.
struct digit_pairs {
  char text[256][2];
};

constexpr digit_pairs make_pairs(const char* digits) {
  digit_pairs pairs{};
  for (int i = 0; i < 256; ++i) {
    pairs.text[i][0] = digits[i >> 4];
    pairs.text[i][1] = digits[i & 15];
  }
  return pairs;
}

constexpr digit_pairs upper_pairs = make_pairs("0123456789ABCDEF");
constexpr digit_pairs lower_pairs = make_pairs("0123456789abcdef");

// Digit values by byte; 0xFF marks a byte that is no hex digit. Lower-case
// letters are taken as their upper-case forms.
constexpr unsigned char no_digit = 0xFF;

constexpr std::array<unsigned char, 256> make_values() {
  std::array<unsigned char, 256> values{};
  for (int i = 0; i < 256; ++i) values[i] = no_digit;
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 6; ++i) {
    values['A' + i] = static_cast<unsigned char>(10 + i);
    values['a' + i] = static_cast<unsigned char>(10 + i);
  }
  return values;
}

constexpr std::array<unsigned char, 256> digit_values = make_values();

inline unsigned char value_of(char c) {
  return digit_values[static_cast<unsigned char>(c)];
}

#if defined(__SSE2__)
// Sixteen bytes into 32 digits.
inline void encode16(const std::uint8_t* in, char* out, bool lower) {
  const char letter_gap = lower ? 39 : 7;
  const hex_detail::nibble_pairs nibbles =
      hex_detail::split_nibbles(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   hex_detail::nibble_digits(nibbles.first, letter_gap));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                   hex_detail::nibble_digits(nibbles.second, letter_gap));
}
#endif

void encode(const std::uint8_t* in, std::size_t count, char* out, const digit_pairs& pairs) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const bool lower = &pairs == &lower_pairs;
  for (; i + 16 <= count; i += 16) encode16(in + i, out + 2 * i, lower);
#endif
  for (; i < count; ++i) std::memcpy(out + 2 * i, pairs.text[in[i]], 2);
}

// Up to this many digits the result fits the string's inline buffer (in the
// standard libraries we build with): made there at that full length, a
// fixed-size fill with no call, and cut to its own.
constexpr std::size_t inline_chars = 15;

narrow_string encoded(const std::uint8_t* in, std::size_t count, const digit_pairs& pairs) {
  if (2 * count <= inline_chars) {
    narrow_string result(inline_chars, '\0');
    encode(in, count, &result[0], pairs);
    result.resize(2 * count);
    return result;
  }
  narrow_string result(2 * count, '\0');
  encode(in, count, &result[0], pairs);
  return result;
}

}  // namespace

void put_hex(const std::uint8_t* bytes, std::size_t count, char* out) {
  encode(bytes, count, out, upper_pairs);
}

narrow_string byte_to_hex(std::uint8_t value) {
  return narrow_string(upper_pairs.text[value], 2);
}

narrow_string uint32_to_hex(std::uint32_t value) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
      static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return encoded(bytes, 4, upper_pairs);
}

narrow_string uint24_to_hex(std::uint32_t value) {
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value)};
  return encoded(bytes, 3, upper_pairs);
}

narrow_string bytes_to_hex(const std::uint8_t* bytes, std::uint32_t count) {
  if (count == 0) return narrow_string();
  return encoded(bytes, count, upper_pairs);
}

narrow_string digest_to_hex(const std::uint8_t* digest) {
  return encoded(digest, digest_size, upper_pairs);
}

narrow_string digest_to_hex_lower(const std::uint8_t* digest) {
  return encoded(digest, digest_size, lower_pairs);
}

narrow_string digest_string_to_hex(const narrow_string& digest) {
  if (digest.size() != digest_size) return narrow_string();
  return digest_to_hex(reinterpret_cast<const std::uint8_t*>(digest.data()));
}

void hex_to_digest(const char* text, std::uint8_t* digest) {
  for (std::uint32_t i = 0; i < digest_size; ++i) {
    const unsigned high = hex_digit_value(text[2 * i]);
    const unsigned low = hex_digit_value(text[2 * i + 1]);
    digest[i] = static_cast<std::uint8_t>(((high << 4) & 0xFF) + low);
  }
}

bool hex_to_bytes(std::uint8_t* buffer, std::uint32_t size, const narrow_string& text) {
  const std::size_t length = text.size();
  if (size < length / 2) return false;
  const char* in = text.data();
  const std::size_t pairs = length / 2;
  for (std::size_t i = 0; i < pairs; ++i) {
    const unsigned char high = value_of(in[2 * i]);
    const unsigned char low = value_of(in[2 * i + 1]);
    // Either marker sets the top bits; the byte is written only when both are digits.
    if (((high | low) & 0xF0) != 0) return false;
    buffer[i] = static_cast<std::uint8_t>((high << 4) | low);
  }
  // A lone last digit is checked but never written.
  return (length % 2 == 0) || value_of(in[length - 1]) != no_digit;
}

std::uint8_t hex_digit_value(char c) {
  const unsigned char value = value_of(c);
  return value == no_digit ? 0 : value;
}

bool is_hex_digit(char c) {
  return value_of(c) != no_digit;
}

}  // namespace idmint
