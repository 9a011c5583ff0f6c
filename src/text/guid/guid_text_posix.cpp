#include "text/guid/guid_text.h"

#include <cstdint>
#include <cstring>

// Our own writer and reader of the text that StringFromIID gives and
// IIDFromString accepts.

namespace idmint {

namespace {

constexpr char digits[] = "0123456789ABCDEF";
constexpr std::size_t text_length = 38;
// Where the hyphens stand; every other place between the braces is a digit.
constexpr std::size_t hyphens[] = {9, 14, 19, 24};

char* put_hex(char* out, std::uint32_t value, int digit_count) {
  for (int i = digit_count - 1; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value >>= 4;
  }
  return out + digit_count;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool read_hex(const char* in, int digit_count, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < digit_count; ++i) {
    const int v = hex_value(in[i]);
    if (v < 0) return false;
    value = (value << 4) | static_cast<std::uint32_t>(v);
  }
  return true;
}

}  // namespace

narrow_string guid_to_string(const GUID& guid) {
  narrow_string text(text_length, '-');
  char* out = &text[0];
  *out++ = '{';
  out = put_hex(out, guid.Data1, 8) + 1;
  out = put_hex(out, guid.Data2, 4) + 1;
  out = put_hex(out, guid.Data3, 4) + 1;
  out = put_hex(out, guid.Data4[0], 2);
  out = put_hex(out, guid.Data4[1], 2) + 1;
  for (int i = 2; i < 8; ++i) out = put_hex(out, guid.Data4[i], 2);
  *out = '}';
  return text;
}

GUID string_to_guid(const narrow_string& text) {
  const char* in = text.c_str();
  if (std::strlen(in) != text_length || in[0] != '{' || in[text_length - 1] != '}') return GUID{};
  for (std::size_t at : hyphens) {
    if (in[at] != '-') return GUID{};
  }
  GUID guid{};
  std::uint32_t v = 0;
  if (!read_hex(in + 1, 8, v)) return GUID{};
  guid.Data1 = v;
  if (!read_hex(in + 10, 4, v)) return GUID{};
  guid.Data2 = static_cast<WORD>(v);
  if (!read_hex(in + 15, 4, v)) return GUID{};
  guid.Data3 = static_cast<WORD>(v);
  const std::size_t byte_at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!read_hex(in + byte_at[i], 2, v)) return GUID{};
    guid.Data4[i] = static_cast<BYTE>(v);
  }
  return guid;
}

}  // namespace idmint
