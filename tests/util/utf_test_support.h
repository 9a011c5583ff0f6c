// Wide text helpers for the conversion tests: tables hold UTF-16 as char16_t
// on both targets, and results are compared as hexadecimal unit lists, which
// name the unit that differs.
#pragma once

#include "runtime/allocation.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace idmint::test {

inline wide_string wide_of(std::u16string_view units) {
  wide_string text;
  for (char16_t u : units) text += static_cast<wide_char>(u);
  return text;
}

inline std::string hex_units(std::u16string_view units) {
  std::string text;
  char unit[8];
  for (char16_t u : units) {
    std::snprintf(unit, sizeof unit, text.empty() ? "%04X" : " %04X", static_cast<unsigned>(u));
    text += unit;
  }
  return text;
}

inline std::string hex_units(const wide_string& text) {
  std::u16string units;
  for (wide_char c : text) units += static_cast<char16_t>(c);
  return hex_units(units);
}

inline std::string hex_bytes(std::string_view bytes) {
  std::string text;
  char byte[8];
  for (char c : bytes) {
    std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    text += byte;
  }
  return text;
}

}  // namespace idmint::test
