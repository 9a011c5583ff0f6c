// Code points written as UTF-8 and UTF-16 the plain way, for building test,
// benchmark and fuzz inputs independently of the converters under test.
#pragma once

namespace idmint::test {

// cp must be a Unicode scalar value; String holds 8-bit units.
template <typename String>
void append_utf8(String& out, char32_t cp) {
  using unit = typename String::value_type;
  if (cp < 0x80) {
    out += static_cast<unit>(cp);
  } else if (cp < 0x800) {
    out += static_cast<unit>(0xC0 | (cp >> 6));
    out += static_cast<unit>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<unit>(0xE0 | (cp >> 12));
    out += static_cast<unit>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<unit>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<unit>(0xF0 | (cp >> 18));
    out += static_cast<unit>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<unit>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<unit>(0x80 | (cp & 0x3F));
  }
}

// String holds 16-bit units; code points above U+FFFF become surrogate pairs.
template <typename String>
void append_utf16(String& out, char32_t cp) {
  using unit = typename String::value_type;
  if (cp < 0x10000) {
    out += static_cast<unit>(cp);
  } else {
    out += static_cast<unit>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<unit>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

}  // namespace idmint::test
