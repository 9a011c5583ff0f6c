// Any bytes decode without a fault, to the length the group and pad rules
// give; encoded bytes decode back to themselves.
#include "util/text/base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using idmint::narrow_string;
  const narrow_string input(reinterpret_cast<const char*>(data), size);

  const narrow_string encoded = idmint::base64_encode(input);
  if (encoded.size() != (size + 2) / 3 * 4) std::abort();
  if (idmint::base64_decode(encoded) != input) std::abort();

  // The input itself as text.
  std::size_t pads = 0;
  for (std::size_t i = 0; i < size / 4 * 4; ++i) pads += (i % 4 != 0 && input[i] == '=');
  const narrow_string decoded = idmint::base64_decode(input);
  if (decoded.size() != size / 4 * 3 + size % 4 * 3 / 4 - pads) std::abort();
  // Bytes past the last whole group are never computed.
  for (std::size_t i = size / 4 * 3; i < decoded.size(); ++i) {
    if (decoded[i] != '\0') std::abort();
  }
  return 0;
}
