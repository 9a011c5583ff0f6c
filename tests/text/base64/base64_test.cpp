#include "text/base64/base64.h"

#include "platform/processor_features.h"
#include "text/base64/base64_paths_support.h"
#include "text/base64/base64_reference.h"
#include "text/base64/base64_paths.h"
#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;
using test::reference_decode;
using test::reference_encode;
using test::view_of;

// Every case runs on each path, forced through the seam; a path this
// processor cannot run is skipped.
class Base64 : public testing::TestWithParam<base64_path> {
 protected:
  void SetUp() override {
    if (!test::can_run(GetParam())) GTEST_SKIP() << "the processor lacks this path's features";
    force_ = std::make_unique<test::forced_base64_path>(GetParam());
    ASSERT_EQ(force_->chosen(), GetParam());
  }

 private:
  std::unique_ptr<test::forced_base64_path> force_;
};

INSTANTIATE_TEST_SUITE_P(EachPath, Base64, testing::ValuesIn(test::all_base64_paths),
                         [](const testing::TestParamInfo<base64_path>& info) {
                           return test::name_of(info.param);
                         });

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

TEST_P(Base64, EncodesAndDecodesTheRfcVectorsExactly) {
  for (const codec_row& row : well_formed_rows) {
    SCOPED_TRACE(testing::Message() << "text \"" << row.text << "\"");
    EXPECT_EQ(view_of(base64_encode(bytes_of(row.bytes))), row.text);
    EXPECT_EQ(view_of(base64_decode(bytes_of(row.text))), row.bytes);
  }
}

TEST_P(Base64, EveryLengthAndByteValueRoundTrips) {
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

TEST_P(Base64, PadCountFollowsTheTailLength) {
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
    {"f\0"sv, "Zg==QQ"sv},      // pads that end the last group, then a tail:
    {"fo\0\0"sv, "Zm8=QQQ"sv},  // the pads' places inside the length are zero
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

TEST_P(Base64, IllFormedTextDecodesToItsDefinedBytes) {
  // Alone, and after enough well-formed groups that the row meets the vector
  // loops at different places of their blocks.
  for (std::size_t lead : {0, 5, 21, 40}) {
    std::string lead_text, lead_bytes;
    for (std::size_t g = 0; g < lead; ++g) lead_text += "QUJD", lead_bytes += "ABC";
    for (std::size_t i = 0; i < std::size(ill_formed_rows); ++i) {
      const codec_row& row = ill_formed_rows[i];
      SCOPED_TRACE(testing::Message() << "row " << i << ", after " << lead << " groups");
      const std::string text = lead_text + std::string(row.text);
      EXPECT_EQ(view_of(base64_decode(bytes_of(text))), lead_bytes + std::string(row.bytes));
    }
  }
}

TEST_P(Base64, LongTextsDecodeWithPadsOnlyAtTheEnd) {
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

TEST_P(Base64, EveryByteValueInEveryPlaceDecodesByTheRules) {
  std::string bytes;
  for (std::size_t i = 0; i < 120; ++i) bytes += static_cast<char>(i * 89 + 7);
  // Whole blocks of the vector loops; and one block, a part block and a tail
  // whose byte, never computed, must stay zero whichever block fails.
  const std::string texts[] = {reference_encode(bytes),
                               reference_encode(bytes.substr(0, 63)) + "AB"};
  for (const std::string& text : texts) {
    for (std::size_t place = 0; place < text.size(); ++place) {
      for (int c = 0; c < 256; ++c) {
        std::string changed = text;
        changed[place] = static_cast<char>(c);
        const narrow_string decoded = base64_decode(bytes_of(changed));
        if (view_of(decoded) != reference_decode(changed)) {
          ADD_FAILURE() << "byte " << c << " in place " << place << " of " << text.size();
          return;
        }
      }
    }
  }
}

TEST_P(Base64, ResultsAreSizedExactly) {
  // A result past the string's inline buffer is one block of its own size.
  std::vector<std::size_t> lengths;
  for (std::size_t length = 16; length < 400; length += 7) lengths.push_back(length);
  for (std::size_t length : {3070, 3071, 3072, 3073, 3074, 6145, 70001}) lengths.push_back(length);
  for (std::size_t length : lengths) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    narrow_string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 131 + 1);
    const narrow_string text = base64_encode(bytes);
    EXPECT_EQ(text.capacity(), text.size());
    EXPECT_EQ(view_of(text), reference_encode(view_of(bytes)));
    const narrow_string decoded = base64_decode(text);
    EXPECT_EQ(decoded.capacity(), length);
    EXPECT_EQ(view_of(decoded), view_of(bytes));
  }
}

TEST_P(Base64, LongTextsDecodeByTheRulesWhereverTheyAreDamaged) {
  std::string bytes;
  for (std::size_t i = 0; i < 9000; ++i) bytes += static_cast<char>(i * 89 + 7);
  const std::string text = reference_encode(bytes) + "QQ";
  // Around the ends of the vector blocks and of the groups a long text's
  // loads start with (up to a cache line's), far into the text, and at its
  // end.
  for (std::size_t place :
       {0, 15, 16, 31, 32, 47, 48, 63, 64, 4095, 4096, 4097, 8190, 8192, 11000, 11999, 12001}) {
    for (char c : {'=', '\n', '\x80', '-'}) {
      std::string changed = text;
      changed[place] = c;
      EXPECT_EQ(view_of(base64_decode(bytes_of(changed))), reference_decode(changed))
          << "'" << c << "' in place " << place;
    }
  }
}

TEST(Base64Paths, TheWidestPathTheFeaturesAllowIsChosen) {
  using namespace platform;
  const std::uint32_t sse = feature_sse2 | feature_ssse3;
  const std::uint32_t avx2 = sse | feature_avx2 | feature_bmi2;
  const struct {
    std::uint32_t features;
    base64_path path;
  } rows[] = {
      {0, base64_path::scalar},
      {feature_sse2 | feature_sse41, base64_path::scalar},
      {sse, base64_path::ssse3},
      {avx2, base64_path::avx2},
      {avx2 | feature_avx512f | feature_avx512bw | feature_avx512vl, base64_path::avx2},
      {avx2 | feature_avx512f | feature_avx512vbmi, base64_path::avx2},
      {avx2 | feature_avx512f | feature_avx512bw | feature_avx512vbmi, base64_path::avx512},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(base64_path_for(row.features), row.path) << "features " << row.features;
  }
}

}  // namespace
}  // namespace idmint
