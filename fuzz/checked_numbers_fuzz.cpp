// The checked conversions against a reference reading of their own: the
// value, or the exact message (formatted by snprintf into 128 bytes), for
// every member; every message stays within 127 characters.
#include "text/numbers/checked_numbers.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

using idmint::narrow_string;
using wide = unsigned __int128;

// A value or the message the reference expects.
struct outcome {
  bool ok;
  // For example, -1 from the 8-bit conversion is held as 255, not as 128 one bits.
  wide bits;  // the result's bits, zero-extended
  std::string message;
};

// The %s stops at the first zero byte in the text, and snprintf cuts the message to 127
// characters; the expected message includes both effects.
outcome fail(const char* format, const narrow_string& text) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, text.c_str());
  return {false, 0, buffer};
}

// Messages are compared byte for byte, so spelling and the leading space of narrow_overflow
// matter.
const char* const empty = "[%s] is an empty std::string.";
const char* const non_numeric = "[%s] includes non-numberic character.";
const char* const overflow = "[%s] overflowed.";
const char* const narrow_overflow = " [%s] overflowed.";

bool c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool c_digit(char c) {
  return c >= '0' && c <= '9';
}

// strtol / strtoul at 32 bits: magnitude in 128 bits, saturated far above any limit.
outcome reference_strto(const narrow_string& text, bool is_signed) {
  if (text.empty()) return fail(empty, text);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && c_space(text[i])) ++i;
  bool negative = false;
  // Either sign is accepted for the unsigned reading too.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  wide magnitude = 0;
  for (; i < n && c_digit(text[i]); ++i) {
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    // Clamping at 2^70 keeps the next multiplication by ten well inside 128 bits, while the value
    // stays above every limit.
    if (magnitude > (wide(1) << 70)) magnitude = wide(1) << 70;
  }
  const wide limit =
      is_signed ? (negative ? wide(2147483648u) : wide(2147483647u)) : wide(4294967295u);
  // Overflow is tested before trailing characters, so "99999999999x" overflows while "12x" is
  // non-numeric.
  if (i != digits && magnitude > limit) return fail(overflow, text);
  if (i == digits || i != n) return fail(non_numeric, text);
  const std::uint32_t m = static_cast<std::uint32_t>(magnitude);
  // A minus wraps modulo 2^32: unsigned "-1" gives 4294967295, and signed "-2147483648" gives the
  // bits 0x80000000.
  return {true, negative ? std::uint32_t(0u - m) : m, ""};
}

// The 64-bit members: blanks only, a minus for the signed one, per-digit faults.
outcome reference_64(const narrow_string& text, bool is_signed) {
  if (text.empty()) return fail(empty, text);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // A plus, or a minus in the unsigned reading, is left in place and fails below as a non-digit.
  if (is_signed && i < n && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Catches blanks alone and a lone minus.
  if (i == n) return fail(non_numeric, text);
  const wide limit =
      is_signed ? (negative ? (wide(1) << 63) : (wide(1) << 63) - 1) : (wide(1) << 64) - 1;
  wide magnitude = 0;
  for (; i < n; ++i) {
    // The first fault from the left decides: twenty nines and then "x" overflow at the twentieth
    // digit, before the "x" is seen.
    if (!c_digit(text[i])) return fail(non_numeric, text);
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    if (magnitude > limit) return fail(overflow, text);
  }
  const std::uint64_t m = static_cast<std::uint64_t>(magnitude);
  return {true, negative ? std::uint64_t(0u - m) : m, ""};
}

outcome narrowed(const narrow_string& text, outcome wider, std::int64_t low, std::int64_t high,
                 bool is_signed) {
  // A fault of the 32-bit reading keeps its own message: for int8, "99999999999" gives
  // "[99999999999] overflowed.", while "300" gets the form with the leading space.
  if (!wider.ok) return wider;
  const std::uint32_t bits = static_cast<std::uint32_t>(wider.bits);
  // Going through int32_t restores the sign: bits 0xFFFFFFFF become -1, which the range test can
  // then compare with low.
  const std::int64_t value = is_signed ? std::int64_t(std::int32_t(bits)) : std::int64_t(bits);
  if (value < low || value > high) return fail(narrow_overflow, text);
  // The upper bound tells the width: 127 and 255 select 8 bits, 32767 and 65535 select 16. An int8
  // of -1 becomes 255.
  const std::uint64_t mask = (std::uint64_t(1) << (high > 255 ? 16 : 8)) - 1;
  return {true, static_cast<std::uint64_t>(value) & mask, ""};
}

// Runs one conversion and aborts unless value or message equals the reference. A throw leaves
// got.bits at 0, matching what fail() returns.
template <typename T, typename Parse>
void check(const char* name, Parse parse, const narrow_string& text, const outcome& expected) {
  outcome got{false, 0, ""};
  try {
    const T value = parse(text);
    using U = std::make_unsigned_t<T>;
    // Converting through the unsigned type of the same width prevents sign extension into the
    // 128-bit field.
    got = {true, static_cast<U>(value), ""};
  } catch (const std::exception& error) {
    got.message = error.what();
    if (got.message.size() > 127) {
      std::fprintf(stderr, "%s: message of %zu characters\n", name, got.message.size());
      std::abort();
    }
  }
  if (got.ok != expected.ok || got.bits != expected.bits || got.message != expected.message) {
    std::fprintf(stderr, "%s: got %s [%s], expected %s [%s]\n", name, got.ok ? "value" : "error",
                 got.message.c_str(), expected.ok ? "value" : "error", expected.message.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const narrow_string text(reinterpret_cast<const char*>(data), size);
  // The narrow members reuse these two readings, so "-1" fails for uint8 as 4294967295, but
  // "-4294967295" wraps to 1 and is accepted.
  const outcome s32 = reference_strto(text, true);
  const outcome u32 = reference_strto(text, false);
  check<std::int32_t>("int32", idmint::string_to_int32_checked, text, s32);
  check<std::uint32_t>("uint32", idmint::string_to_uint32_checked, text, u32);
  check<std::int64_t>("int64", idmint::string_to_int64_checked, text, reference_64(text, true));
  check<std::uint64_t>("uint64", idmint::string_to_uint64_checked, text, reference_64(text, false));
  check<std::int8_t>("int8", idmint::string_to_int8_checked, text,
                     narrowed(text, s32, -128, 127, true));
  check<std::int16_t>("int16", idmint::string_to_int16_checked, text,
                      narrowed(text, s32, -32768, 32767, true));
  check<std::uint8_t>("uint8", idmint::string_to_uint8_checked, text,
                      narrowed(text, u32, 0, 255, false));
  check<std::uint16_t>("uint16", idmint::string_to_uint16_checked, text,
                       narrowed(text, u32, 0, 65535, false));
  return 0;
}
