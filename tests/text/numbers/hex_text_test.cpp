#include "text/numbers/hex_text.h"

#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;
using test::view_of;

// Independent reference: the runtime's own formatting, two digits a byte.
std::string reference_hex(const std::uint8_t* bytes, std::size_t count, bool lower) {
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, lower ? "%02x" : "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

TEST(HexText, ByteToHexWritesTwoUpperCaseDigitsForEveryByte) {
  EXPECT_EQ(view_of(byte_to_hex(10)), "0A");
  EXPECT_EQ(view_of(byte_to_hex(255)), "FF");
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t b = static_cast<std::uint8_t>(i);
    EXPECT_EQ(view_of(byte_to_hex(b)), reference_hex(&b, 1, false)) << "byte " << i;
  }
}

TEST(HexText, WordFormsWriteTheirBytesMostSignificantFirst) {
  struct row {
    std::uint32_t value;
    std::string_view hex32;
    std::string_view hex24;
  };
  const row rows[] = {
      {0x1234u, "00001234"sv, "001234"sv},     {0x12345678u, "12345678"sv, "345678"sv},
      {0u, "00000000"sv, "000000"sv},          {0xFFFFFFFFu, "FFFFFFFF"sv, "FFFFFF"sv},
      {0xAB00CD01u, "AB00CD01"sv, "00CD01"sv},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "value " << r.value);
    EXPECT_EQ(view_of(uint32_to_hex(r.value)), r.hex32);
    EXPECT_EQ(view_of(uint24_to_hex(r.value)), r.hex24);
  }
}

// Every length around the 16-byte blocks, from every alignment, against the
// reference; the source is read only within its count.
TEST(HexText, BytesToHexAgreesWithTheReferenceAtEveryLengthAndOffset) {
  std::uint8_t source[80];
  for (std::size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<std::uint8_t>(i * 37 + 5);
  for (std::uint32_t offset = 0; offset < 4; ++offset) {
    for (std::uint32_t count = 0; count + offset <= sizeof source; ++count) {
      EXPECT_EQ(view_of(bytes_to_hex(source + offset, count)),
                reference_hex(source + offset, count, false))
          << "offset " << offset << " count " << count;
    }
  }
  EXPECT_TRUE(bytes_to_hex(nullptr, 0).empty());
}

// Every byte value at every one of the six places, and nothing written past
// the twelve digits.
TEST(HexText, PutHex6WritesTwelveDigitsOfEveryByteAtEveryPlace) {
  for (int place = 0; place < 6; ++place) {
    for (int value = 0; value < 256; ++value) {
      std::uint8_t bytes[6] = {0x00, 0x9A, 0xF0, 0x0F, 0xA9, 0xFF};
      bytes[place] = static_cast<std::uint8_t>(value);
      char out[16];
      std::memset(out, '#', sizeof out);
      put_hex6(bytes, out);
      ASSERT_EQ(std::string_view(out, 12), reference_hex(bytes, 6, false))
          << "place " << place << " value " << value;
      ASSERT_EQ(std::string_view(out + 12, 4), "####"sv);
    }
  }
}

TEST(HexText, DigestFormsDifferOnlyInLetterCase) {
  std::uint8_t digest[digest_size];
  for (std::uint32_t i = 0; i < digest_size; ++i)
    digest[i] = static_cast<std::uint8_t>(0xF1 - 13 * i);
  const narrow_string upper = digest_to_hex(digest);
  const narrow_string lower = digest_to_hex_lower(digest);
  EXPECT_EQ(view_of(upper), reference_hex(digest, digest_size, false));
  EXPECT_EQ(view_of(lower), reference_hex(digest, digest_size, true));
  ASSERT_EQ(upper.size(), 40u);
  ASSERT_EQ(lower.size(), 40u);
  EXPECT_NE(upper, lower);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const char expected =
        (upper[i] >= 'A' && upper[i] <= 'F') ? static_cast<char>(upper[i] + 32) : upper[i];
    EXPECT_EQ(lower[i], expected) << "digit " << i;
  }
}

TEST(HexText, DigestStringNeedsExactlyTwentyBytes) {
  struct row {
    std::size_t length;
    bool converted;
  };
  const row rows[] = {{0, false}, {19, false}, {20, true}, {21, false}, {40, false}};
  for (const row& r : rows) {
    const narrow_string digest(r.length, '\0');
    const narrow_string hex = digest_string_to_hex(digest);
    if (r.converted) {
      EXPECT_EQ(view_of(hex), std::string(40, '0')) << "length " << r.length;
    } else {
      EXPECT_TRUE(hex.empty()) << "length " << r.length;
    }
  }
  const narrow_string bytes = bytes_of(
      "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10\x00\xFF\x7F\x80"sv);
  EXPECT_EQ(view_of(digest_string_to_hex(bytes)), "0123456789ABCDEFFEDCBA987654321000FF7F80");
}

TEST(HexText, HexToDigestReadsFortyCharactersAndZeroesBadDigits) {
  // Bad pairs become zero bytes; a bad half counts as 0 on its own.
  const char text[] =
      "zz0aFfg7A"
      "g"
      "0123456789abcdefABCDEF0011223344";
  std::uint8_t digest[digest_size + 1];
  std::memset(digest, 0xCC, sizeof digest);
  hex_to_digest(text, digest);
  const std::uint8_t expected[digest_size] = {0x00, 0x0A, 0xFF, 0x07, 0xA0, 0x01, 0x23,
                                              0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB,
                                              0xCD, 0xEF, 0x00, 0x11, 0x22, 0x33};
  for (std::uint32_t i = 0; i < digest_size; ++i) EXPECT_EQ(digest[i], expected[i]) << "byte " << i;
  EXPECT_EQ(digest[digest_size], 0xCC) << "written past the digest";
}

TEST(HexText, HexToDigestRoundTripsTheHexForm) {
  std::uint8_t digest[digest_size];
  for (std::uint32_t i = 0; i < digest_size; ++i) digest[i] = static_cast<std::uint8_t>(i * 53);
  std::uint8_t back[digest_size] = {};
  hex_to_digest(digest_to_hex_lower(digest).c_str(), back);
  EXPECT_EQ(std::memcmp(digest, back, digest_size), 0);
}

struct decode_row {
  const char* name;
  std::string_view text;
  std::uint32_t size;
  bool result;
  std::string_view written;  // the bytes expected at the start of the buffer
};

const decode_row decode_rows[] = {
    {"mixed case", "0aFf"sv, 2, true, "\x0A\xFF"sv},
    {"lower case", "deadbeef"sv, 4, true, "\xDE\xAD\xBE\xEF"sv},
    {"odd digit dropped", "abc"sv, 1, true, "\xAB"sv},
    {"empty text", ""sv, 0, true, ""sv},
    {"buffer larger than needed", "12"sv, 4, true, "\x12"sv},
    {"buffer too small", "abcd"sv, 1, false, ""sv},
    {"bad third digit", "abgd"sv, 2, false, "\xAB"sv},
    {"bad second digit", "1g"sv, 1, false, ""sv},
    {"bad lone last digit", "12g"sv, 1, false, "\x12"sv},
    {"prefix is not a digit", "0x12"sv, 2, false, ""sv},
    {"zero byte inside",
     "12\0"
     "4"sv,
     2, false, "\x12"sv},
    {"blank", "1 "sv, 1, false, ""sv},
    {"high byte",
     "\xC1"
     "1"sv,
     1, false, ""sv},
    {"letter past f", "AG"sv, 1, false, ""sv},
};

TEST(HexText, HexToBytesWritesOnlyWhatTheWalkCompleted) {
  constexpr std::uint8_t canary = 0xCC;
  for (const decode_row& row : decode_rows) {
    SCOPED_TRACE(row.name);
    std::uint8_t buffer[16];
    std::memset(buffer, canary, sizeof buffer);
    EXPECT_EQ(hex_to_bytes(buffer, row.size, bytes_of(row.text)), row.result);
    for (std::size_t i = 0; i < row.written.size(); ++i)
      EXPECT_EQ(buffer[i], static_cast<std::uint8_t>(row.written[i])) << "byte " << i;
    for (std::size_t i = row.written.size(); i < sizeof buffer; ++i)
      EXPECT_EQ(buffer[i], canary) << "byte " << i << " touched";
  }
}

TEST(HexText, HexToBytesRoundTripsLongText) {
  std::uint8_t source[300];
  for (std::size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<std::uint8_t>(i * 7 + 1);
  std::uint8_t back[sizeof source + 1];
  back[sizeof source] = 0xCC;
  ASSERT_TRUE(hex_to_bytes(back, sizeof source, bytes_to_hex(source, sizeof source)));
  EXPECT_EQ(std::memcmp(source, back, sizeof source), 0);
  EXPECT_EQ(back[sizeof source], 0xCC);
}

// Reference of the digit rule, byte value by byte value.
int reference_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

TEST(HexText, DigitValueAndTestCoverEveryByte) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const int expected = reference_digit(i);
    EXPECT_EQ(is_hex_digit(c), expected >= 0) << "byte " << i;
    EXPECT_EQ(hex_digit_value(c), expected >= 0 ? expected : 0) << "byte " << i;
  }
}

}  // namespace
}  // namespace idmint
