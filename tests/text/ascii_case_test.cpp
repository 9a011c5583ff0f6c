#include "text/ascii_case.h"

#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;
using test::view_of;

struct case_row {
  std::string_view input;
  std::string_view upper;
  std::string_view lower;
};

// The neighbours of each letter range ('@', '[', '`', '{') and bytes of 128
// and above must stay as they are; zero bytes inside are kept.
const case_row case_rows[] = {
    {""sv, ""sv, ""sv},
    {"azAZ"sv, "AZAZ"sv, "azaz"sv},
    {"@[`{"sv, "@[`{"sv, "@[`{"sv},
    {"a\0b"sv, "A\0B"sv, "a\0b"sv},
    {"x\xE1\xC1\xFF"sv, "X\xE1\xC1\xFF"sv, "x\xE1\xC1\xFF"sv},
    {"Mixed 0-9 Text!"sv, "MIXED 0-9 TEXT!"sv, "mixed 0-9 text!"sv},
};

TEST(AsciiCase, ChangesOnlyTheAsciiLettersAndKeepsTheLength) {
  for (const case_row& row : case_rows) {
    SCOPED_TRACE(testing::Message() << "input of " << row.input.size() << " bytes");
    EXPECT_EQ(view_of(to_upper_ascii(bytes_of(row.input))), row.upper);
    EXPECT_EQ(view_of(to_lower_ascii(bytes_of(row.input))), row.lower);
  }
}

TEST(AsciiCase, EveryByteValueMapsAsTheAsciiRulesSay) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const narrow_string one(1, c);
    const char upper = (i >= 'a' && i <= 'z') ? static_cast<char>(i - 32) : c;
    const char lower = (i >= 'A' && i <= 'Z') ? static_cast<char>(i + 32) : c;
    EXPECT_EQ(to_upper_ascii(one), narrow_string(1, upper)) << "byte " << i;
    EXPECT_EQ(to_lower_ascii(one), narrow_string(1, lower)) << "byte " << i;
  }
}

}  // namespace
}  // namespace idmint
