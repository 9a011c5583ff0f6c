// The input both as bytes to encode and as text to decode. The portable path
// is judged by the rules spelled out in tests/text/base64/base64_reference.h, which
// owe nothing to the module (a wrong alphabet or pad rule there fails here);
// each vector path this processor can run, forced through the seam, must
// give the portable path's results.
#include "text/base64/base64_paths_support.h"
#include "text/base64/base64_reference.h"
#include "text/base64/base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using idmint::base64_path;
using idmint::narrow_string;

std::string_view view_of(const narrow_string& s) {
  return std::string_view(s.data(), s.size());
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<base64_path> paths = idmint::test::runnable_base64_paths();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const narrow_string bytes(input.data(), input.size());

  narrow_string encoded, decoded;
  {
    idmint::test::forced_base64_path scalar(base64_path::scalar);
    encoded = idmint::base64_encode(bytes);
    decoded = idmint::base64_decode(bytes);
    check(view_of(encoded) == idmint::test::reference_encode(input));
    check(view_of(decoded) == idmint::test::reference_decode(input));
    check(idmint::base64_decode(encoded) == bytes);
  }
  for (base64_path path : paths) {
    idmint::test::forced_base64_path forced(path);
    check(idmint::base64_encode(bytes) == encoded);
    check(idmint::base64_decode(bytes) == decoded);
    check(idmint::base64_decode(encoded) == bytes);
  }
  return 0;
}
