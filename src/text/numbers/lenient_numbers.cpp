#include "text/numbers/lenient_numbers.h"
#include "text/c_locale_chars.h"

namespace idmint {

namespace {

// atol-style reading, saturating at max_positive (after a
// minus, one more). The terminating zero byte stops every loop.
std::int64_t read_lenient(const char* p, std::uint64_t max_positive) {
  while (is_c_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const std::uint64_t limit = negative ? max_positive + 1 : max_positive;
  std::uint64_t magnitude = 0;
  for (; is_decimal_digit(*p); ++p) {
    const unsigned d = static_cast<unsigned>(*p - '0');
    magnitude = magnitude > (limit - d) / 10 ? limit : magnitude * 10 + d;
  }
  return static_cast<std::int64_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace

std::int32_t string_to_int32(const narrow_string& text) {
  return static_cast<std::int32_t>(read_lenient(text.c_str(), 2147483647u));
}

std::uint32_t string_to_uint32(const narrow_string& text) {
  return static_cast<std::uint32_t>(string_to_int32(text));
}

std::int64_t string_to_int64(const narrow_string& text) {
  return read_lenient(text.c_str(), 9223372036854775807u);
}

std::uint64_t string_to_uint64(const narrow_string& text) {
  return static_cast<std::uint64_t>(string_to_int64(text));
}

std::int8_t string_to_int8(const narrow_string& text) {
  return static_cast<std::int8_t>(string_to_int32(text));
}

std::int16_t string_to_int16(const narrow_string& text) {
  return static_cast<std::int16_t>(string_to_int32(text));
}

std::uint8_t string_to_uint8(const narrow_string& text) {
  return static_cast<std::uint8_t>(string_to_uint32(text));
}

std::uint16_t string_to_uint16(const narrow_string& text) {
  return static_cast<std::uint16_t>(string_to_uint32(text));
}

}  // namespace idmint
