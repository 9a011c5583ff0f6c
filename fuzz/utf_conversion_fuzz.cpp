// Both conversions agree with a plain reference transcoder on any input, on
// every path this processor runs (the scalar one and each vector one, forced
// through the platform seam), and well-formed text survives the round trip.
#include "support/code_point_text.h"
#include "text/utf/utf_conversion.h"
#include "text/utf/utf_test_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr char16_t replacement = 0xFFFD;

bool continuation(unsigned char b) {
  return b >= 0x80 && b <= 0xBF;
}

// The second byte's range for each lead byte (Unicode's table of well-formed
// sequences); a continuation byte outside it ends the piece after itself.
bool second_in_range(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0;
    case 0xED:
      return second <= 0x9F;
    case 0xF0:
      return second >= 0x90;
    case 0xF4:
      return second <= 0x8F;
    default:
      return true;
  }
}

// UTF-8 to UTF-16 one code point at a time; `clean` turns false at the first
// replacement.
std::u16string reference_to_utf16(const std::string& in, bool& clean) {
  std::u16string out;
  clean = true;
  std::size_t i = 0;
  while (i < in.size()) {
    const unsigned char lead = static_cast<unsigned char>(in[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07;
    }
    std::size_t taken = 1;
    bool good = length != 0;
    for (; good && taken < length; ++taken) {
      const unsigned char b = i + taken < in.size() ? static_cast<unsigned char>(in[i + taken]) : 0;
      if (!continuation(b)) {
        good = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
      if (taken == 1 && !second_in_range(lead, b)) {
        good = false;
        ++taken;
        break;
      }
    }
    if (!good) {
      out += replacement;
      clean = false;
    } else if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += taken;
  }
  return out;
}

std::string reference_to_utf8(const std::u16string& in, bool& clean) {
  std::string out;
  clean = true;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char16_t u = in[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      idmint::test::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      idmint::test::append_utf8(out, replacement);
      clean = false;
    } else {
      idmint::test::append_utf8(out, u);
    }
  }
  return out;
}

std::u16string units_of(const idmint::wide_string& text) {
  return {text.begin(), text.end()};
}

std::string bytes_of(const idmint::narrow_string& text) {
  return {text.begin(), text.end()};
}

struct results {
  std::u16string utf16;
  std::string utf8;
  bool operator==(const results& other) const { return utf16 == other.utf16 && utf8 == other.utf8; }
};

// One input on the path now chosen: the input's bytes as UTF-8, and as
// UTF-16 two bytes a unit.
results check_path(const std::uint8_t* data, std::size_t size) {
  // The bytes as zero-terminated UTF-8.
  std::string utf8(reinterpret_cast<const char*>(data), size);
  utf8.resize(utf8.find('\0') == std::string::npos ? utf8.size() : utf8.find('\0'));
  bool clean = false;
  const std::u16string expected16 = reference_to_utf16(utf8, clean);
  const idmint::wide_string got16 = idmint::utf8_to_utf16(utf8.c_str());
  if (units_of(got16) != expected16) std::abort();
  if (clean && bytes_of(idmint::utf16_to_utf8(got16.c_str())) != utf8) std::abort();

  // The bytes as zero-terminated UTF-16, two bytes a unit.
  std::u16string utf16;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t u = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (u == 0) break;
    utf16 += u;
  }
  bool paired = false;
  const std::string expected8 = reference_to_utf8(utf16, paired);
  const idmint::wide_string wide(utf16.begin(), utf16.end());
  const idmint::narrow_string got8 = idmint::utf16_to_utf8(wide.c_str());
  if (bytes_of(got8) != expected8) std::abort();
  // The UTF-8 produced is always well formed, and gives the units back when
  // every surrogate was paired.
  bool well_formed = false;
  const std::u16string back = units_of(idmint::utf8_to_utf16(got8.c_str()));
  if (back != reference_to_utf16(expected8, well_formed) || !well_formed) std::abort();
  if (paired && back != utf16) std::abort();
  return {units_of(got16), bytes_of(got8)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<idmint::test::utf_path> paths = idmint::test::runnable_utf_paths();
  results scalar;
  for (const idmint::test::utf_path& path : paths) {
    const idmint::test::forced_utf_path forced(path.features);
    const results got = check_path(data, size);
    // The first path is the scalar one.
    if (&path == &paths.front()) {
      scalar = got;
    } else if (!(got == scalar)) {
      std::abort();
    }
  }
  return 0;
}
