#include "text/numbers/lenient_numbers.h"

#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;

// Every lenient member's reading of one text, side by side.
struct lenient_row {
  std::string_view text;
  std::int32_t int32;
  std::int64_t int64;
};

const lenient_row lenient_rows[] = {
    {""sv, 0, 0},
    {"abc"sv, 0, 0},
    {"   "sv, 0, 0},
    {"42"sv, 42, 42},
    {" \t\n-17xyz"sv, -17, -17},
    {"+8 9"sv, 8, 8},
    {"12\0"
     "34"sv,
     12, 12},
    {"- 5"sv, 0, 0},
    {"-1"sv, -1, -1},
    {"2147483647"sv, 2147483647, 2147483647},
    {"-2147483648"sv, -2147483647 - 1, -2147483648LL},
    // Beyond the range the nearest end is taken.
    {"4294967295"sv, 2147483647, 4294967295LL},
    {"-99999999999"sv, -2147483647 - 1, -99999999999LL},
    {"9223372036854775807"sv, 2147483647, INT64_MAX},
    {"9223372036854775808"sv, 2147483647, INT64_MAX},
    {"-9223372036854775808"sv, -2147483647 - 1, INT64_MIN},
    {"-99999999999999999999999"sv, -2147483647 - 1, INT64_MIN},
    {"300"sv, 300, 300},
    {"70000"sv, 70000, 70000},
};

TEST(LenientNumbers, ReadLikeAtolAndNeverFail) {
  for (std::size_t i = 0; i < sizeof lenient_rows / sizeof lenient_rows[0]; ++i) {
    const lenient_row& row = lenient_rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i << " [" << std::string(row.text) << "]");
    const narrow_string text = bytes_of(row.text);
    EXPECT_EQ(string_to_int32(text), row.int32);
    EXPECT_EQ(string_to_uint32(text), static_cast<std::uint32_t>(row.int32));
    EXPECT_EQ(string_to_int64(text), row.int64);
    EXPECT_EQ(string_to_uint64(text), static_cast<std::uint64_t>(row.int64));
    EXPECT_EQ(string_to_int8(text), static_cast<std::int8_t>(row.int32));
    EXPECT_EQ(string_to_int16(text), static_cast<std::int16_t>(row.int32));
    EXPECT_EQ(string_to_uint8(text), static_cast<std::uint8_t>(row.int32));
    EXPECT_EQ(string_to_uint16(text), static_cast<std::uint16_t>(row.int32));
  }
}

TEST(LenientNumbers, NarrowMembersKeepTheLowOrderBits) {
  const narrow_string text = bytes_of("70000"sv);  // 0x11170
  EXPECT_EQ(string_to_uint16(text), 0x1170);
  EXPECT_EQ(string_to_int8(text), 0x70);
  EXPECT_EQ(string_to_uint8(bytes_of("-1"sv)), 255);
  EXPECT_EQ(string_to_int8(bytes_of("200"sv)), -56);
}

}  // namespace
}  // namespace idmint
