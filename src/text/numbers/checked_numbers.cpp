#include "text/numbers/checked_numbers.h"

#include "text/numbers/number_error.h"
#include "text/c_locale_chars.h"

#include <cstddef>

namespace idmint {

namespace {

// The decimal digits from p: their value, where they stop, and whether they
// went past limit. Reading ends at the first digit that goes past it: every
// member reports that overflow before anything that follows, so nothing after
// it needs to be seen. (strtol would go on consuming digits, to the same end.)
struct digit_run {
  std::uint64_t value;
  const char* stop;
  bool overflow;
};

inline digit_run read_digits(const char* p, const char* end, std::uint64_t limit) {
  while (p != end && *p == '0') ++p;
  // Nineteen significant digits always fit 64 bits; only later ones are checked.
  const char* const unchecked_end = end - p > 19 ? p + 19 : end;
  std::uint64_t value = 0;
  for (; p != unchecked_end && is_decimal_digit(*p); ++p)
    value = value * 10 + static_cast<unsigned>(*p - '0');
  if (value > limit) return {value, p, true};
  for (; p != end && is_decimal_digit(*p); ++p) {
    const unsigned d = static_cast<unsigned>(*p - '0');
    if (value > (limit - d) / 10) return {value, p, true};
    value = value * 10 + d;
  }
  return {value, p, false};
}

enum class fault { none, non_numeric, overflow };

struct reading {
  std::uint64_t value;
  fault error;
};

// Digits that must run from first to the end of the text; text without any
// digit there is non-numeric.
reading exact_whole_text_value(const narrow_string& text, const char* first, std::uint64_t limit) {
  const char* const end = text.data() + text.size();
  const digit_run run = read_digits(first, end, limit);
  if (run.overflow) return {0, fault::overflow};
  if (run.stop == first || run.stop != end) return {0, fault::non_numeric};
  return {run.value, fault::none};
}

// Common case first: a short text that is all digits, read in one counted
// pass in the accumulator U, where max_digits digits always fit U and the
// caller's limit is only tested when check_limit says it can be passed.
// Anything else takes the exact reading, which finds the fault met first.
template <typename U, std::size_t max_digits, bool check_limit>
inline reading whole_text_value(const narrow_string& text, const char* first, std::uint64_t limit) {
  const std::size_t count = static_cast<std::size_t>(text.data() + text.size() - first);
  if (count - 1 < max_digits) {
    U value = 0;
    bool bad = false;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned d = static_cast<unsigned char>(first[i]) - unsigned('0');
      bad |= d > 9;
      value = static_cast<U>(value * 10 + d);
    }
    if (!bad && (!check_limit || value <= limit)) return {value, fault::none};
  }
  return exact_whole_text_value(text, first, limit);
}

// Nine digits stay below every 32-bit limit; nineteen fit 64 bits but may
// pass the signed limit.
inline reading whole_text_value32(const narrow_string& text, const char* first,
                                  std::uint64_t limit) {
  return whole_text_value<std::uint32_t, 9, false>(text, first, limit);
}

inline reading whole_text_value64(const narrow_string& text, const char* first,
                                  std::uint64_t limit) {
  return whole_text_value<std::uint64_t, 19, true>(text, first, limit);
}

// Raised straight from the public member, so unwinding starts one frame up.
[[noreturn]] void raise_fault(const narrow_string& text, fault error) {
  throw number_error(number_prefix, text,
                     error == fault::overflow ? overflow_suffix : non_numeric_suffix);
}

inline std::uint64_t value_or_raise(const narrow_string& text, const reading& r) {
  if (r.error != fault::none) raise_fault(text, r.error);
  return r.value;
}

// What strtol / strtoul take before the digits: any white space, then an
// optional + or -.
inline const char* skip_strto_prefix(const narrow_string& text, bool& negative) {
  const char* p = text.data();
  const char* const end = p + text.size();
  negative = false;
  if (is_decimal_digit(*p)) return p;
  while (p != end && is_c_space(*p)) ++p;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  return p;
}

// The 64-bit members skip blanks (0x20) only.
inline const char* skip_blanks(const narrow_string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  return p;
}

}  // namespace

std::int32_t string_to_int32_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  bool negative;
  const char* digits = skip_strto_prefix(text, negative);
  const auto magnitude = static_cast<std::uint32_t>(
      value_or_raise(text, whole_text_value32(text, digits, negative ? 2147483648u : 2147483647u)));
  return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

std::uint32_t string_to_uint32_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  bool negative;
  const char* digits = skip_strto_prefix(text, negative);
  // After a minus the magnitude is negated in unsigned arithmetic, as strtoul does.
  const auto magnitude = static_cast<std::uint32_t>(
      value_or_raise(text, whole_text_value32(text, digits, 4294967295u)));
  return negative ? 0u - magnitude : magnitude;
}

std::int64_t string_to_int64_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  const char* p = skip_blanks(text);
  const bool negative = p != text.data() + text.size() && *p == '-';
  if (negative) ++p;
  // The negative limit's magnitude is one more, so the minimum is read exactly.
  const std::uint64_t magnitude = value_or_raise(
      text, whole_text_value64(text, p, negative ? 9223372036854775808u : 9223372036854775807u));
  return static_cast<std::int64_t>(negative ? 0u - magnitude : magnitude);
}

std::uint64_t string_to_uint64_checked(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  return value_or_raise(text, whole_text_value64(text, skip_blanks(text), 18446744073709551615u));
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
