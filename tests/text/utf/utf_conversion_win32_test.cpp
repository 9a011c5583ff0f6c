// The system's conversion where the platforms differ.
#include "text/utf/utf_conversion.h"

#include "text/utf/utf_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::hex_units;

// A four-byte lead byte with one more byte before the end of the text.
// Windows documents that it replaces each ill-formed sequence and drops
// nothing else, which gives `kept`; Wine's conversion takes the last byte and
// the terminator into the piece and gives `wine` (see utf_conversion.h).
TEST(UtfConversion, ByteAfterACutFourByteLeadAsTheSystemGivesIt) {
  const struct {
    std::string_view utf8;
    std::u16string_view kept, wine;
  } rows[] = {
      {"\xF1"
       "a"sv,
       u"\xFFFD"
       "a"sv,
       u"\xFFFD"sv},
      {"\xF4\xC1"sv, u"\xFFFD\xFFFD"sv, u"\xFFFD"sv},
      {"\xF0"
       "a"sv,
       u"\xFFFD"
       "a"sv,
       u"\xFFFD"sv},
      {"x\xF1"
       "a"sv,
       u"x\xFFFD"
       "a"sv,
       u"x\xFFFD"sv},
  };
  for (const auto& row : rows) {
    const std::string got = hex_units(utf8_to_utf16(std::string(row.utf8).c_str()));
    EXPECT_TRUE(got == hex_units(row.kept) || got == hex_units(row.wine))
        << test::hex_bytes(row.utf8) << " gave " << got;
  }
}

}  // namespace
}  // namespace idmint
