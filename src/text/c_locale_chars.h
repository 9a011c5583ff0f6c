// Character classes of the C locale, without a locale lookup.
#pragma once

namespace idmint {

inline bool is_decimal_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10u;
}

// White space as the C locale's isspace sees it: blank, \t \n \v \f \r.
inline bool is_c_space(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') < 5u;
}

}  // namespace idmint
