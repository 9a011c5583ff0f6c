// hex_to_bytes against a plain reference walk: same result, same bytes
// written, the rest of the buffer and the canary after it untouched.
// Input: one byte of buffer size (0..255), then the text.
#include "text/numbers/hex_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint8_t untouched = 0xA5;
constexpr std::size_t canary_size = 16;

int reference_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The walk as the contract states it, one character at a time with a toggle.
bool reference_decode(std::uint8_t* out, std::size_t size, const unsigned char* text,
                      std::size_t length) {
  if (size < length / 2) return false;
  bool second = false;
  int remembered = 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const int v = reference_value(text[i]);
    if (v < 0) return false;
    if (!second) {
      remembered = v << 4;
    } else {
      out[written++] = static_cast<std::uint8_t>(remembered + v);
      remembered = 0;
    }
    second = !second;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t buffer_size = data[0];
  const unsigned char* text = data + 1;
  const std::size_t length = size - 1;

  std::uint8_t ours[256 + canary_size];
  std::uint8_t expected[256 + canary_size];
  std::memset(ours, untouched, sizeof ours);
  std::memset(expected, untouched, sizeof expected);

  const idmint::narrow_string input(reinterpret_cast<const char*>(text), length);
  const bool result = idmint::hex_to_bytes(ours, static_cast<std::uint32_t>(buffer_size), input);
  const bool reference = reference_decode(expected, buffer_size, text, length);
  if (result != reference) std::abort();
  // Covers the bytes written, the untouched rest and the canary after the buffer.
  if (std::memcmp(ours, expected, buffer_size + canary_size) != 0) std::abort();
  return 0;
}
