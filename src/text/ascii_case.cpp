#include "text/ascii_case.h"

#include <cstddef>

namespace idmint {

namespace {

// Shifts bytes in [first, last] by 32 toward the other case; the unsigned
// compare keeps bytes of 128 and above out of the range.
narrow_string map_letters(const narrow_string& text, unsigned char first, int delta) {
  narrow_string result(text.size(), '\0');
  const char* in = text.data();
  char* out = &result[0];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    const bool letter = static_cast<unsigned char>(c - first) < 26u;
    out[i] = static_cast<char>(letter ? c + delta : c);
  }
  return result;
}

}  // namespace

narrow_string to_upper_ascii(const narrow_string& text) {
  return map_letters(text, 'a', -32);
}

narrow_string to_lower_ascii(const narrow_string& text) {
  return map_letters(text, 'A', 32);
}

}  // namespace idmint
