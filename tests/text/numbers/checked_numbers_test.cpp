#include "text/numbers/checked_numbers.h"

#include "text/numbers/number_error.h"
#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;

// One input and either its value or the exact message it raises.
template <typename T>
struct parse_row {
  std::string_view text;
  T value;
  const char* message;  // null when the text converts
};

// Runs one conversion over a table; every row names itself on failure.
template <typename T, typename Parse, std::size_t N>
void expect_rows(Parse parse, const parse_row<T> (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const parse_row<T>& row = rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i << " [" << std::string(row.text) << "]");
    const narrow_string text = bytes_of(row.text);
    try {
      const T value = parse(text);
      EXPECT_EQ(row.message, nullptr) << "converted to " << +value;
      if (row.message == nullptr) {
        EXPECT_EQ(value, row.value);
      }
    } catch (const std::exception& error) {
      if (row.message == nullptr) {
        ADD_FAILURE() << "raised " << error.what();
      } else {
        EXPECT_STREQ(error.what(), row.message);
      }
    }
  }
}

constexpr const char* empty_text = "[] is an empty std::string.";

TEST(CheckedNumbers, Int32ReadsLikeStrtol) {
  const parse_row<std::int32_t> rows[] = {
      {""sv, 0, empty_text},
      {"   "sv, 0, "[   ] includes non-numberic character."},
      {"-2147483648"sv, -2147483647 - 1, nullptr},
      {"2147483647"sv, 2147483647, nullptr},
      {"2147483648"sv, 0, "[2147483648] overflowed."},
      {"-2147483649"sv, 0, "[-2147483649] overflowed."},
      {"99999999999x"sv, 0, "[99999999999x] overflowed."},
      {"1x99999999999"sv, 0, "[1x99999999999] includes non-numberic character."},
      {"\t42"sv, 42, nullptr},
      {"\n\v\f\r 7"sv, 7, nullptr},
      {"+12"sv, 12, nullptr},
      {"   -12"sv, -12, nullptr},
      {"00000000000000000000012"sv, 12, nullptr},
      {"12 "sv, 0, "[12 ] includes non-numberic character."},
      {"12\0"sv, 0, "[12] includes non-numberic character."},
      {"+"sv, 0, "[+] includes non-numberic character."},
      {"- 1"sv, 0, "[- 1] includes non-numberic character."},
      {"0x10"sv, 0, "[0x10] includes non-numberic character."},
      {"1e3"sv, 0, "[1e3] includes non-numberic character."},
  };
  expect_rows(string_to_int32_checked, rows);
}

TEST(CheckedNumbers, Uint32ReadsLikeStrtoul) {
  const parse_row<std::uint32_t> rows[] = {
      {""sv, 0, empty_text},
      {"4294967295"sv, 4294967295u, nullptr},
      {"4294967296"sv, 0, "[4294967296] overflowed."},
      {"-1"sv, 4294967295u, nullptr},
      {"-4294967295"sv, 1u, nullptr},
      {"-4294967296"sv, 0, "[-4294967296] overflowed."},
      {"+0"sv, 0u, nullptr},
      {" \t3000000000"sv, 3000000000u, nullptr},
      {"7\0"sv, 0, "[7] includes non-numberic character."},
      {"\t"sv, 0, "[\t] includes non-numberic character."},
  };
  expect_rows(string_to_uint32_checked, rows);
}

TEST(CheckedNumbers, Int64UsesItsOwnDigitLoop) {
  const parse_row<std::int64_t> rows[] = {
      {""sv, 0, empty_text},
      {"  "sv, 0, "[  ] includes non-numberic character."},
      {"-9223372036854775808"sv, INT64_MIN, nullptr},
      {"9223372036854775807"sv, INT64_MAX, nullptr},
      {"9223372036854775808"sv, 0, "[9223372036854775808] overflowed."},
      {"-9223372036854775809"sv, 0, "[-9223372036854775809] overflowed."},
      {"-0"sv, 0, nullptr},
      {"  17"sv, 17, nullptr},
      {"+1"sv, 0, "[+1] includes non-numberic character."},
      {"\t1"sv, 0, "[\t1] includes non-numberic character."},
      {"- 1"sv, 0, "[- 1] includes non-numberic character."},
      {"-"sv, 0, "[-] includes non-numberic character."},
      {"1 "sv, 0, "[1 ] includes non-numberic character."},
      {"5\0"sv, 0, "[5] includes non-numberic character."},
      // Whichever fault comes first is reported.
      {"99999999999999999999x"sv, 0, "[99999999999999999999x] overflowed."},
      {"9x9999999999999999999"sv, 0, "[9x9999999999999999999] includes non-numberic character."},
  };
  expect_rows(string_to_int64_checked, rows);
}

TEST(CheckedNumbers, Uint64TakesNoSign) {
  const parse_row<std::uint64_t> rows[] = {
      {""sv, 0, empty_text},
      {"18446744073709551615"sv, UINT64_MAX, nullptr},
      {"18446744073709551616"sv, 0, "[18446744073709551616] overflowed."},
      {"  0"sv, 0, nullptr},
      {"-1"sv, 0, "[-1] includes non-numberic character."},
      {"-0"sv, 0, "[-0] includes non-numberic character."},
      {"+1"sv, 0, "[+1] includes non-numberic character."},
      {"   "sv, 0, "[   ] includes non-numberic character."},
      {"1\0"sv, 0, "[1] includes non-numberic character."},
  };
  expect_rows(string_to_uint64_checked, rows);
}

TEST(CheckedNumbers, NarrowSignedRangesUseTheLeadingBlankMessage) {
  const parse_row<std::int8_t> s8[] = {
      {""sv, 0, empty_text},
      {"-128"sv, -128, nullptr},
      {"127"sv, 127, nullptr},
      {"128"sv, 0, " [128] overflowed."},
      {"-129"sv, 0, " [-129] overflowed."},
      {"2147483648"sv, 0, "[2147483648] overflowed."},
      {"1a"sv, 0, "[1a] includes non-numberic character."},
  };
  const parse_row<std::int16_t> s16[] = {
      {""sv, 0, empty_text},
      {"-32768"sv, -32768, nullptr},
      {"32767"sv, 32767, nullptr},
      {"32768"sv, 0, " [32768] overflowed."},
      {"-32769"sv, 0, " [-32769] overflowed."},
  };
  expect_rows(string_to_int8_checked, s8);
  expect_rows(string_to_int16_checked, s16);
}

TEST(CheckedNumbers, NarrowUnsignedRangesUseTheLeadingBlankMessage) {
  const parse_row<std::uint8_t> u8[] = {
      {""sv, 0, empty_text},
      {"255"sv, 255, nullptr},
      {"256"sv, 0, " [256] overflowed."},
      {"-1"sv, 0, " [-1] overflowed."},
      {"4294967296"sv, 0, "[4294967296] overflowed."},
  };
  const parse_row<std::uint16_t> u16[] = {
      {""sv, 0, empty_text},
      {"65535"sv, 65535, nullptr},
      {"65536"sv, 0, " [65536] overflowed."},
      {"-1"sv, 0, " [-1] overflowed."},
  };
  expect_rows(string_to_uint8_checked, u8);
  expect_rows(string_to_uint16_checked, u16);
}

// Catches whatever a member raises and hands back its message.
template <typename Parse>
std::string message_of(Parse parse, const narrow_string& text) {
  try {
    parse(text);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no exception)";
}

struct member_row {
  const char* name;
  std::string (*message)(const narrow_string&);
};

template <auto Parse>
std::string message_through(const narrow_string& text) {
  return message_of(Parse, text);
}

const member_row members[] = {
    {"int32", message_through<string_to_int32_checked>},
    {"uint32", message_through<string_to_uint32_checked>},
    {"int64", message_through<string_to_int64_checked>},
    {"uint64", message_through<string_to_uint64_checked>},
    {"int8", message_through<string_to_int8_checked>},
    {"int16", message_through<string_to_int16_checked>},
    {"uint8", message_through<string_to_uint8_checked>},
    {"uint16", message_through<string_to_uint16_checked>},
};

TEST(CheckedNumbers, LongInputsCutTheMessageAtExactly127Characters) {
  const narrow_string letters(200, 'x');
  const narrow_string digits(200, '9');
  for (const member_row& member : members) {
    SCOPED_TRACE(member.name);
    const std::string non_numeric = member.message(letters);
    EXPECT_EQ(non_numeric, "[" + std::string(126, 'x'));
    const std::string overflow = member.message(digits);
    EXPECT_EQ(overflow, "[" + std::string(126, '9'));
  }
}

TEST(CheckedNumbers, MessagesJustBelowTheBoundKeepTheirEnd) {
  // "[" + 112 + "] overflowed." is 126 characters: kept whole.
  const narrow_string digits(112, '9');
  const std::string expected = "[" + std::string(112, '9') + "] overflowed.";
  EXPECT_EQ(message_of(string_to_uint64_checked, digits), expected);
  // One more digit reaches 127 exactly, still whole; two more are cut.
  const narrow_string longer(113, '9');
  EXPECT_EQ(message_of(string_to_uint64_checked, longer),
            "[" + std::string(113, '9') + "] overflowed.");
  const narrow_string cut(114, '9');
  EXPECT_EQ(message_of(string_to_uint64_checked, cut),
            ("[" + std::string(114, '9') + "] overflowed.").substr(0, 127));
}

TEST(CheckedNumbers, ErrorKeepsItsOwnCopyOfTheMessage) {
  narrow_string text = bytes_of("abc"sv);
  try {
    string_to_int32_checked(text);
    FAIL() << "no exception";
  } catch (const number_error& error) {
    text.assign(300, 'z');
    EXPECT_STREQ(error.what(), "[abc] includes non-numberic character.");
    EXPECT_LE(std::strlen(error.what()), number_error::max_message);
  }
}

}  // namespace
}  // namespace idmint
