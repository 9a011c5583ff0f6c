#include "text/numbers/number_error.h"

#include <cstring>

namespace idmint {

namespace {

// Appends as much of source as still fits; returns the new end.
char* append_bounded(char* out, const char* limit, const char* source, std::size_t length) {
  const std::size_t room = static_cast<std::size_t>(limit - out);
  if (length > room) length = room;
  std::memcpy(out, source, length);
  return out + length;
}

}  // namespace

number_error::number_error(const char* prefix, const narrow_string& text,
                           const char* suffix) noexcept {
  char* out = m_szMessage;
  const char* limit = m_szMessage + max_message;
  out = append_bounded(out, limit, prefix, std::strlen(prefix));
  out = append_bounded(out, limit, text.c_str(), std::strlen(text.c_str()));
  out = append_bounded(out, limit, suffix, std::strlen(suffix));
  *out = '\0';
}

void raise_empty_number(const narrow_string& text) {
  throw number_error(number_prefix, text, empty_suffix);
}

void raise_non_numeric(const narrow_string& text) {
  throw number_error(number_prefix, text, non_numeric_suffix);
}

void raise_overflow(const narrow_string& text) {
  throw number_error(number_prefix, text, overflow_suffix);
}

void raise_narrow_overflow(const narrow_string& text) {
  throw number_error(narrow_number_prefix, text, overflow_suffix);
}

}  // namespace idmint
