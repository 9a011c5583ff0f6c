// The one exception the checked numeric conversions raise. Callers catch it
// as std::exception; it carries its own copy of the message in a fixed
// buffer, so raising it never takes memory for the text.
#pragma once

#include "runtime/allocation.h"

#include <cstddef>
#include <exception>

namespace idmint {

class number_error : public std::exception {
 public:
  // Longest message kept, without its terminating zero; longer ones are cut.
  static constexpr std::size_t max_message = 127;

  // The message is prefix, then text up to its first zero byte, then suffix.
  number_error(const char* prefix, const narrow_string& text, const char* suffix) noexcept;

  const char* what() const noexcept override { return m_szMessage; }

 private:
  char m_szMessage[max_message + 1];
};

// The fixed texts around the input text in each message.
inline constexpr const char number_prefix[] = "[";
inline constexpr const char narrow_number_prefix[] = " [";
inline constexpr const char empty_suffix[] = "] is an empty std::string.";
inline constexpr const char non_numeric_suffix[] = "] includes non-numberic character.";
inline constexpr const char overflow_suffix[] = "] overflowed.";

// The four faults, each raising its fixed message around the input text.
[[noreturn]] void raise_empty_number(const narrow_string& text);
[[noreturn]] void raise_non_numeric(const narrow_string& text);
[[noreturn]] void raise_overflow(const narrow_string& text);
// The value of a 32-bit conversion does not fit the 8 or 16-bit result.
[[noreturn]] void raise_narrow_overflow(const narrow_string& text);

}  // namespace idmint
