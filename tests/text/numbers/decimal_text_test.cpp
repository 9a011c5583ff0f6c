#include "text/numbers/decimal_text.h"

#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace idmint {
namespace {

using test::view_of;

template <typename T>
struct decimal_row {
  T value;
  std::string_view text;
};

template <typename T, std::size_t N>
void expect_rows(const decimal_row<T> (&rows)[N], const char* type) {
  for (std::size_t i = 0; i < N; ++i)
    EXPECT_EQ(view_of(number_to_string(rows[i].value)), rows[i].text) << type << " row " << i;
}

TEST(DecimalText, ExtremesOfEveryWidth) {
  const decimal_row<signed char> s8[] = {{-128, "-128"}, {127, "127"}, {0, "0"}, {-1, "-1"}};
  const decimal_row<unsigned char> u8[] = {{255, "255"}, {0, "0"}, {10, "10"}};
  const decimal_row<short> s16[] = {{-32768, "-32768"}, {32767, "32767"}, {-10, "-10"}};
  const decimal_row<unsigned short> u16[] = {{65535, "65535"}, {0, "0"}, {100, "100"}};
  const decimal_row<int> s32[] = {{std::numeric_limits<int>::min(), "-2147483648"},
                                  {2147483647, "2147483647"},
                                  {0, "0"},
                                  {-99, "-99"}};
  const decimal_row<unsigned> u32[] = {
      {4294967295u, "4294967295"}, {0u, "0"}, {1000000000u, "1000000000"}};
  const decimal_row<long long> s64[] = {
      {std::numeric_limits<long long>::min(), "-9223372036854775808"},
      {9223372036854775807LL, "9223372036854775807"},
      {-1, "-1"}};
  const decimal_row<unsigned long long> u64[] = {{18446744073709551615ULL, "18446744073709551615"},
                                                 {0, "0"},
                                                 {10000000000000000000ULL, "10000000000000000000"}};
  expect_rows(s8, "signed char");
  expect_rows(u8, "unsigned char");
  expect_rows(s16, "short");
  expect_rows(u16, "unsigned short");
  expect_rows(s32, "int");
  expect_rows(u32, "unsigned");
  expect_rows(s64, "long long");
  expect_rows(u64, "unsigned long long");
}

TEST(DecimalText, ACharacterYieldsItsCode) {
  EXPECT_EQ(view_of(number_to_string('A')), "65");
  EXPECT_EQ(view_of(number_to_string(static_cast<signed char>('A'))), "65");
  EXPECT_EQ(view_of(number_to_string(static_cast<char>(-128))), "-128");
}

// long follows its own width: 32 bits on Windows, 64 on Linux x86-64.
TEST(DecimalText, LongFollowsItsWidthOnThisTarget) {
  const bool wide = sizeof(long) == 8;
  EXPECT_EQ(view_of(number_to_string(std::numeric_limits<long>::min())),
            wide ? "-9223372036854775808" : "-2147483648");
  EXPECT_EQ(view_of(number_to_string(std::numeric_limits<unsigned long>::max())),
            wide ? "18446744073709551615" : "4294967295");
  EXPECT_EQ(number_to_string(-5L), number_to_string(-5));
  EXPECT_EQ(number_to_string(4000000000UL), number_to_string(4000000000u));
}

// Each power of ten and its neighbours crosses a digit-count boundary;
// compared with the runtime's own formatting.
TEST(DecimalText, DigitBoundariesAgreeWithTheRuntimeFormatting) {
  char expected[32];
  for (unsigned long long p = 1;; p *= 10) {
    for (unsigned long long v : {p - 1, p, p + 1}) {
      std::snprintf(expected, sizeof expected, "%llu", v);
      EXPECT_EQ(view_of(number_to_string(v)), expected) << "value " << v;
      const long long s = -static_cast<long long>(v);
      std::snprintf(expected, sizeof expected, "%lld", s);
      EXPECT_EQ(view_of(number_to_string(s)), expected) << "value " << s;
      if (v <= 4294967295ULL) {
        std::snprintf(expected, sizeof expected, "%u", static_cast<unsigned>(v));
        EXPECT_EQ(view_of(number_to_string(static_cast<unsigned>(v))), expected) << "value " << v;
      }
    }
    if (p > std::numeric_limits<unsigned long long>::max() / 10) break;
  }
}

}  // namespace
}  // namespace idmint
