#include "text/utf/utf_conversion.h"

#include <windows.h>

#include <string>

namespace idmint {

// Both follow the system's two-call pattern: the first call counts the
// result with its terminator, the second converts straight into the result.
// The converted text is read up to its first zero; a failed call gives an
// empty result.

narrow_string utf16_to_utf8(const wide_char* text) {
  if (text == nullptr) return {};
  const int count = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  narrow_string result(static_cast<std::size_t>(count), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], count, nullptr, nullptr) <= 0) {
    return {};
  }
  result.resize(std::char_traits<char>::length(result.c_str()));
  return result;
}

wide_string utf8_to_utf16(const char* text) {
  if (text == nullptr) return {};
  const int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (count <= 0) return {};
  wide_string result(static_cast<std::size_t>(count), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, &result[0], count) <= 0) return {};
  result.resize(std::char_traits<wide_char>::length(result.c_str()));
  return result;
}

// The system's conversion is the one path, whatever the processor.
const char* utf_conversion_path(std::uint32_t) {
  return "system";
}

const char* utf_conversion_active_path() {
  return "system";
}

void utf_conversion_reread_features() {}

}  // namespace idmint
