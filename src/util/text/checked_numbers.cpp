#include "util/text/checked_numbers.h"

#include "util/text/number_error.h"

#include <cstddef>

namespace idmint {

namespace {

inline bool is_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10u;
}

// White space as the C locale's isspace sees it.
inline bool is_space(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') < 5u;
}

// What strtol / strtoul leave behind for one text: the magnitude (meaningful
// only without overflow), the sign, and whether the digits ran past the limit.
struct strto_reading {
  std::uint32_t magnitude;
  bool negative;
  bool overflow;
  bool consumed_all;
};

// Reads like strtol / strtoul at 32 bits; the limits are the largest
// magnitudes the caller's type holds after no sign or a plus, and after a minus.
strto_reading read_like_strto(const narrow_string& text, std::uint32_t positive_limit,
                              std::uint32_t negative_limit) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && is_space(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const std::uint64_t limit = negative ? negative_limit : positive_limit;
  const char* const digits = p;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; p != end && is_digit(*p); ++p) {
    // Past the limit the digits are still consumed, as the library does.
    if (!overflow) {
      magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
      overflow = magnitude > limit;
    }
  }
  // Without digits the library reports the start of the text as the stop.
  const bool consumed_all = p != digits && p == end;
  return {static_cast<std::uint32_t>(magnitude), negative, overflow, consumed_all};
}

template <typename Result>
Result checked_result(const narrow_string& text, const strto_reading& reading, Result value) {
  if (reading.overflow) raise_overflow(text);
  if (!reading.consumed_all) raise_non_numeric(text);
  return value;
}

// The 64-bit digit loop: the limit's magnitude is taken per sign, and each
// character is judged in turn, so the first fault met is the one reported.
std::uint64_t read_digits64(const narrow_string& text, const char* p, std::uint64_t limit) {
  const char* const end = text.data() + text.size();
  if (p == end) raise_non_numeric(text);
  std::uint64_t result = 0;
  for (; p != end; ++p) {
    if (!is_digit(*p)) raise_non_numeric(text);
    const unsigned d = static_cast<unsigned>(*p - '0');
    if (result > (limit - d) / 10) raise_overflow(text);
    result = result * 10 + d;
  }
  return result;
}

const char* skip_blanks(const narrow_string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  return p;
}

}  // namespace

std::int32_t string_to_int32_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  const strto_reading reading = read_like_strto(text, 2147483647u, 2147483648u);
  const std::uint32_t bits = reading.negative ? 0u - reading.magnitude : reading.magnitude;
  return checked_result(text, reading, static_cast<std::int32_t>(bits));
}

std::uint32_t string_to_uint32_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  const strto_reading reading = read_like_strto(text, 4294967295u, 4294967295u);
  const std::uint32_t bits = reading.negative ? 0u - reading.magnitude : reading.magnitude;
  return checked_result(text, reading, bits);
}

std::int64_t string_to_int64_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  const char* p = skip_blanks(text);
  if (p == text.data() + text.size()) raise_non_numeric(text);
  const bool negative = *p == '-';
  if (negative) ++p;
  const std::uint64_t magnitude =
      read_digits64(text, p, negative ? 9223372036854775808u : 9223372036854775807u);
  return static_cast<std::int64_t>(negative ? 0u - magnitude : magnitude);
}

std::uint64_t string_to_uint64_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  const char* p = skip_blanks(text);
  return read_digits64(text, p, 18446744073709551615u);
}

std::int8_t string_to_int8_checked(const narrow_string& text) {
  const std::int32_t value = string_to_int32_checked(text);
  if (value < -128 || value > 127) raise_narrow_overflow(text);
  return static_cast<std::int8_t>(value);
}

std::int16_t string_to_int16_checked(const narrow_string& text) {
  const std::int32_t value = string_to_int32_checked(text);
  if (value < -32768 || value > 32767) raise_narrow_overflow(text);
  return static_cast<std::int16_t>(value);
}

std::uint8_t string_to_uint8_checked(const narrow_string& text) {
  const std::uint32_t value = string_to_uint32_checked(text);
  if (value >= 256u) raise_narrow_overflow(text);
  return static_cast<std::uint8_t>(value);
}

std::uint16_t string_to_uint16_checked(const narrow_string& text) {
  const std::uint32_t value = string_to_uint32_checked(text);
  if (value >= 65536u) raise_narrow_overflow(text);
  return static_cast<std::uint16_t>(value);
}

}  // namespace idmint
