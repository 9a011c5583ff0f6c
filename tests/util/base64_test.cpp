#include "util/text/base64.h"

#include "util/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;
using test::view_of;

struct codec_row {
  std::string_view bytes;
  std::string_view text;
};

// RFC 4648, section 10, then zero bytes and the extreme byte values.
const codec_row well_formed_rows[] = {
    {""sv, ""sv},
    {"f"sv, "Zg=="sv},
    {"fo"sv, "Zm8="sv},
    {"foo"sv, "Zm9v"sv},
    {"foob"sv, "Zm9vYg=="sv},
    {"fooba"sv, "Zm9vYmE="sv},
    {"foobar"sv, "Zm9vYmFy"sv},
    {"\0"sv, "AA=="sv},
    {"\0\0"sv, "AAA="sv},
    {"\0\0\0"sv, "AAAA"sv},
    {"a\0b\0"sv, "YQBiAA=="sv},
    {"\xFF\xFF\xFF"sv, "////"sv},
    {"\xFB\xEF\xBE"sv, "++++"sv},
    {"\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F\x41\x14\x93\x51\x55\x97"
     "\x61\x96\x9B\x71\xD7\x9F\x82\x18\xA3\x92\x59\xA7\xA2\x9A\xAB\xB2\xDB\xAF"
     "\xC3\x1C\xB3\xD3\x5D\xB7\xE3\x9E\xBB\xF3\xDF\xBF"sv,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"sv},
};

TEST(Base64, EncodesAndDecodesTheRfcVectorsExactly) {
  for (const codec_row& row : well_formed_rows) {
    SCOPED_TRACE(testing::Message() << "text \"" << row.text << "\"");
    EXPECT_EQ(view_of(base64_encode(bytes_of(row.bytes))), row.text);
    EXPECT_EQ(view_of(base64_decode(bytes_of(row.text))), row.bytes);
  }
}

// Bit by bit, the way RFC 4648 describes it.
std::string reference_encode(std::string_view bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = 0;
    std::size_t have = 0;
    for (; have < 3 && i + have < bytes.size(); ++have) {
      v |= std::uint32_t{static_cast<unsigned char>(bytes[i + have])} << (16 - 8 * have);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      text += k <= have ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return text;
}

TEST(Base64, EveryLengthAndByteValueRoundTrips) {
  std::uint32_t state = 12345;
  for (std::size_t length = 0; length < 300; ++length) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 23);
    }
    const narrow_string text = base64_encode(bytes_of(bytes));
    ASSERT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(view_of(text), reference_encode(bytes));
    EXPECT_EQ(text.find_first_of("\r\n"), narrow_string::npos);
    EXPECT_EQ(view_of(base64_decode(text)), bytes);
  }
}

TEST(Base64, PadCountFollowsTheTailLength) {
  const std::size_t pads_for_tail[] = {0, 2, 1};
  for (std::size_t length = 0; length < 7; ++length) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    const narrow_string text = base64_encode(narrow_string(length, 'x'));
    const std::size_t pads = text.size() - text.find_last_not_of('=') - 1;
    EXPECT_EQ(pads, length == 0 ? 0 : pads_for_tail[length % 3]);
  }
}

// Text that is not well formed still decodes by whole groups of four, with no
// character skipped; a character outside the alphabet reads as 0, a pad past
// a group's first place drops one byte from the length, and a byte of the
// length that no group computes is zero.
const codec_row ill_formed_rows[] = {
    {"\0"sv, "Zg"sv},         // no whole group: one byte, never computed
    {"foo"sv, "Zm9vY"sv},     // a tail character adds no byte
    {"foo\0"sv, "Zm9vYm"sv},  // the tail's bytes are zero
    {"foo\0\0"sv, "Zm9vYmE"sv},
    {"f\0"sv, "Zg==Zg=="sv},  // pads before the last group shorten it
    {"fo\0f"sv, "Zm8=Zm8="sv},
    {"f\0\x31\0\0"sv, "Zg=xAAAA"sv},  // a pad in the third place only
    {"\x03"sv, "=w=="sv},             // a first-place pad is not counted
    {"\x01\x04\x10"
     "ABC"sv,
     "=QQQQUJD"sv},
    {"ABC\0"sv, "QUJDQ=Q="sv},  // pads in the last group that do not end it
    {"ABCA\0"sv, "QUJDQQ=Q"sv},
    {"\0"sv, "Q===QQ"sv},
    {""sv, "A==="sv},
    {""sv, "===="sv},
    {"foo\x01\x89\x85"sv, "Zm9v\nYmFy"sv},  // a line break is a character like any other
    {"f\x60\x2F"sv, "Zm\0v"sv},             // so is a zero byte
    {"\0\0\0"sv, "!!!!"sv},
    {"\0\0\0"sv, "\xFF\x80\xC3\xA9"sv},
    {"\0\0\0\0\0\0"sv, "-_-_\t \r\n"sv},  // the URL alphabet is not this one
};

TEST(Base64, IllFormedTextDecodesToItsDefinedBytes) {
  for (std::size_t i = 0; i < std::size(ill_formed_rows); ++i) {
    const codec_row& row = ill_formed_rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(view_of(base64_decode(bytes_of(row.text))), row.bytes);
  }
}

TEST(Base64, LongTextsDecodeWithPadsOnlyAtTheEnd) {
  // Enough groups for the bulk path; the pad groups are the last ones.
  const std::string bytes(1000, 'q');
  for (std::size_t cut = 0; cut < 3; ++cut) {
    const std::string part = bytes.substr(cut);
    SCOPED_TRACE(testing::Message() << "length " << part.size());
    const narrow_string text = base64_encode(bytes_of(part));
    EXPECT_EQ(view_of(base64_decode(text)), part);
    // A pad in the middle shortens the result by one and zeroes its byte.
    narrow_string damaged = text;
    damaged[6] = '=';
    std::string expected = part.substr(0, part.size() - 1);
    expected[4] = '\0';
    expected[5] = '\x31';  // its third byte keeps only the last digit's bits
    EXPECT_EQ(view_of(base64_decode(damaged)), expected);
  }
}

}  // namespace
}  // namespace idmint
