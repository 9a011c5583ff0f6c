#include "text/utf/utf_conversion.h"

#include "support/code_point_text.h"
#include "support/memory_pages.h"
#include "text/ascii_case.h"
#include "text/text_test_support.h"
#include "text/utf/utf_path_test.h"
#include "text/utf/utf_test_support.h"

#include "hollin_ui/oom_chunk.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::hex_bytes;
using test::hex_units;
using test::view_of;
using test::wide_of;

struct text_row {
  std::string_view utf8;
  std::u16string_view utf16;
};

// Every test runs on each path the processor runs, forced through the
// platform seam (on Windows the system's conversion is the only path).
class UtfConversion : public test::utf_path_test {};

INSTANTIATE_TEST_SUITE_P(Paths, UtfConversion, testing::ValuesIn(test::runnable_utf_paths()),
                         test::utf_path_name);

TEST_P(UtfConversion, RunsOnTheForcedPath) {
  EXPECT_EQ(std::string(utf_conversion_active_path()), GetParam().name);
}

// Well-formed text converts exactly both ways: the edges of each sequence
// length, surrogate pairs, a byte order mark kept as a character, and ASCII
// runs long enough to cross the eight-byte steps.
const text_row well_formed_rows[] = {
    {""sv, u""sv},
    {"a"sv, u"a"sv},
    {"\x7F"sv, u"\x007F"sv},
    {"\xC2\x80"sv, u"\x0080"sv},
    {"\xC3\xA9"sv, u"\x00E9"sv},
    {"\xDF\xBF"sv, u"\x07FF"sv},
    {"\xE0\xA0\x80"sv, u"\x0800"sv},
    {"\xE2\x82\xAC"sv, u"\x20AC"sv},  // three bytes, one unit
    {"\xED\x9F\xBF"sv, u"\xD7FF"sv},
    {"\xEE\x80\x80"sv, u"\xE000"sv},
    {"\xEF\xBB\xBF"
     "a"sv,
     u"\xFEFF"
     "a"sv},
    {"\xEF\xBF\xBF"sv, u"\xFFFF"sv},
    {"\xF0\x90\x80\x80"sv, u"\xD800\xDC00"sv},
    {"\xF0\x9F\x98\x80"sv, u"\xD83D\xDE00"sv},
    {"\xF4\x8F\xBF\xBF"sv, u"\xDBFF\xDFFF"sv},
    {"0123456789abcdefg\xC3\xA9"
     "012345678"sv,
     u"0123456789abcdefg\x00E9"
     "012345678"sv},
    {"abcdefgh\xF0\x9F\x98\x80"
     "abcdefgh\xE2\x82\xAC"sv,
     u"abcdefgh\xD83D\xDE00"
     "abcdefgh\x20AC"sv},
};

TEST_P(UtfConversion, WellFormedTextConvertsBothWays) {
  for (std::size_t i = 0; i < std::size(well_formed_rows); ++i) {
    const text_row& row = well_formed_rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << hex_bytes(row.utf8));
    const std::string utf8(row.utf8);
    EXPECT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(row.utf16));
    EXPECT_EQ(hex_bytes(view_of(utf16_to_utf8(wide_of(row.utf16).c_str()))), hex_bytes(row.utf8));
  }
}

// What the system conversion gives for ill-formed UTF-8 (checked under the
// Windows target): each piece that cannot be completed becomes one U+FFFD;
// a second byte that makes a sequence overlong, a surrogate or too large is
// part of that piece.
const text_row ill_formed_utf8_rows[] = {
    {"a\x80z"sv, u"a\xFFFDz"sv},  // lone continuation
    {"a\xBFz"sv, u"a\xFFFDz"sv},
    {"a\x80\x80\x80z"sv, u"a\xFFFD\xFFFD\xFFFDz"sv},
    {"a\xC2\x80\x80z"sv, u"a\x0080\xFFFDz"sv},
    {"a\xC0\x80z"sv, u"a\xFFFD\xFFFDz"sv},  // overlong two-byte forms
    {"a\xC1\xBFz"sv, u"a\xFFFD\xFFFDz"sv},
    {"a\xE0\x80\x80z"sv, u"a\xFFFD\xFFFDz"sv},  // overlong three-byte forms
    {"a\xE0\x9F\xBFz"sv, u"a\xFFFD\xFFFDz"sv},
    {"\xE0\x80z"sv, u"\xFFFDz"sv},
    {"a\xED\xA0\x80z"sv, u"a\xFFFD\xFFFDz"sv},  // encoded surrogates
    {"a\xED\xBF\xBFz"sv, u"a\xFFFD\xFFFDz"sv},
    {"\xED\xA0z"sv, u"\xFFFDz"sv},
    {"a\xF0\x80\x80\x80z"sv, u"a\xFFFD\xFFFD\xFFFDz"sv},  // overlong four-byte forms
    {"a\xF0\x8F\xBF\xBFz"sv, u"a\xFFFD\xFFFD\xFFFDz"sv},
    {"\xF0\x80\x80z"sv, u"\xFFFD\xFFFDz"sv},
    {"\xF0\x8Fz"sv, u"\xFFFDz"sv},
    {"a\xF4\x90\x80\x80z"sv, u"a\xFFFD\xFFFD\xFFFDz"sv},  // above U+10FFFF
    {"\xF4\x90z"sv, u"\xFFFDz"sv},
    {"a\xF5\x80\x80\x80z"sv, u"a\xFFFD\xFFFD\xFFFD\xFFFDz"sv},  // bytes that start nothing
    {"a\xF8\x88\x80\x80\x80z"sv, u"a\xFFFD\xFFFD\xFFFD\xFFFD\xFFFDz"sv},
    {"a\xFEz"sv, u"a\xFFFDz"sv},
    {"a\xFFz"sv, u"a\xFFFDz"sv},
    {"\xC0z"sv, u"\xFFFDz"sv},
    {"\xF5z"sv, u"\xFFFDz"sv},
    {"a\xE2\x82z"sv, u"a\xFFFDz"sv},  // truncated sequences
    {"a\xE2z"sv, u"a\xFFFDz"sv},
    {"a\xF0\x9F\x98z"sv, u"a\xFFFDz"sv},
    {"a\xF0\x9Fz"sv, u"a\xFFFDz"sv},
    {"a\xE2\x82"sv, u"a\xFFFD"sv},  // truncated by the end
    {"a\xF0\x9F\x98"sv, u"a\xFFFD"sv},
    {"a\xC3"sv, u"a\xFFFD"sv},
    {"a\xC3\xC3\xA9z"sv, u"a\xFFFD\x00E9z"sv},  // cut by a new start
    {"a\xE2\xC3\xA9z"sv, u"a\xFFFD\x00E9z"sv},
    {"\xF1\x80\x80\xE1\x80\xC0z"sv, u"\xFFFD\xFFFD\xFFFDz"sv},
    {"\xF4\x80\x80\xC0"sv, u"\xFFFD\xFFFD"sv},
    {"\xE1\x80\xE1\x80\x80"sv, u"\xFFFD\x1000"sv},
    {"0123456789abcdef\x80"
     "0123456789abcdef"sv,
     u"0123456789abcdef\xFFFD"
     "0123456789abcdef"sv},
};

TEST_P(UtfConversion, IllFormedUtf8GivesWhatTheSystemGives) {
  for (std::size_t i = 0; i < std::size(ill_formed_utf8_rows); ++i) {
    const text_row& row = ill_formed_utf8_rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << hex_bytes(row.utf8));
    const std::string utf8(row.utf8);
    EXPECT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(row.utf16));
  }
}

// Each unpaired surrogate becomes the three bytes of U+FFFD; a pair after an
// unpaired high surrogate still converts. Noncharacters are ordinary.
const text_row ill_formed_utf16_rows[] = {
    {"a\xEF\xBF\xBDz"sv, u"a\xD800z"sv},
    {"a\xEF\xBF\xBDz"sv, u"a\xDC00z"sv},
    {"a\xEF\xBF\xBD\xEF\xBF\xBDz"sv, u"a\xDC00\xD800z"sv},
    {"a\xEF\xBF\xBD"sv, u"a\xDBFF"sv},
    {"\xEF\xBF\xBD\xF0\x90\x80\x80"sv, u"\xD800\xD800\xDC00"sv},
    {"\xF0\x90\x80\x80\xEF\xBF\xBD"sv, u"\xD800\xDC00\xDC00"sv},
    {"\xEF\xBF\xBF\xEF\xBF\xBE\xEF\xB7\x90"sv, u"\xFFFF\xFFFE\xFDD0"sv},
};

TEST_P(UtfConversion, UnpairedSurrogatesGiveTheReplacementCharacter) {
  for (std::size_t i = 0; i < std::size(ill_formed_utf16_rows); ++i) {
    const text_row& row = ill_formed_utf16_rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << hex_units(row.utf16));
    EXPECT_EQ(hex_bytes(view_of(utf16_to_utf8(wide_of(row.utf16).c_str()))), hex_bytes(row.utf8));
  }
}

TEST_P(UtfConversion, NullAndEmptyTextGiveEmptyResults) {
  EXPECT_TRUE(utf16_to_utf8(nullptr).empty());
  EXPECT_TRUE(utf8_to_utf16(nullptr).empty());
  const wide_char empty_wide[] = {0};
  EXPECT_TRUE(utf16_to_utf8(empty_wide).empty());
  EXPECT_TRUE(utf8_to_utf16("").empty());
}

TEST_P(UtfConversion, TextEndsAtItsFirstZero) {
  EXPECT_EQ(hex_units(utf8_to_utf16("ab\0cd")), "0061 0062");
  const wide_string wide = wide_of(u"\x00E9\0x"sv);
  EXPECT_EQ(hex_bytes(view_of(utf16_to_utf8(wide.c_str()))), "C3 A9");
}

// A long text of every sequence length, and every unit count around the
// eight-unit steps, survive both conversions.
TEST_P(UtfConversion, LongMixedTextRoundTrips) {
  const std::u16string_view pieces[] = {u"a"sv,   u"\x00E9"sv, u"\x20AC"sv,  u"\xD83D\xDE00"sv,
                                        u"xyz"sv, u"\xFFFF"sv, u"01234567"sv};
  std::u16string text;
  for (std::size_t i = 0; text.size() < 70000; ++i) {
    text += pieces[(i * 7 + i / 5) % std::size(pieces)];
    if (text.size() < 200) {
      const wide_string wide = wide_of(text);
      const narrow_string utf8 = utf16_to_utf8(wide.c_str());
      ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(text)) << "units " << text.size();
    }
  }
  const wide_string wide = wide_of(text);
  const narrow_string utf8 = utf16_to_utf8(wide.c_str());
  EXPECT_TRUE(utf8_to_utf16(utf8.c_str()) == wide);
}

// Sequences, whole and broken, at every place around the steps in which long
// texts are taken (2 KiB and 4 KiB into the text), preceded by ASCII runs.
TEST_P(UtfConversion, SequencesAcrossLongTextStepsConvert) {
  const text_row pieces[] = {
      {"\xE2\x82\xAC"sv, u"\x20AC"sv},       {"\xF0\x9F\x98\x80"sv, u"\xD83D\xDE00"sv},
      {"\xC3\xA9"sv, u"\x00E9"sv},           {"\xF0\x9F\x98"sv, u"\xFFFD"sv},
      {"\xED\xA0\x80"sv, u"\xFFFD\xFFFD"sv},
  };
  for (std::size_t before : {2036u, 4084u}) {
    for (std::size_t shift = 0; shift < 14; ++shift) {
      for (std::size_t p = 0; p < std::size(pieces); ++p) {
        SCOPED_TRACE(testing::Message() << "piece " << p << " after " << before + shift);
        std::string utf8(before + shift, 'a');
        std::u16string utf16(before + shift, u'a');
        utf8 += pieces[p].utf8;
        utf16 += pieces[p].utf16;
        utf8 += "zz";
        utf16 += u"zz";
        EXPECT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16));
        if (p < 3) {
          const wide_string wide = wide_of(utf16);
          EXPECT_EQ(view_of(utf16_to_utf8(wide.c_str())), utf8);
        }
      }
      // An unpaired surrogate, and a pair, split from the text around them.
      std::u16string utf16(before + shift, u'a');
      utf16 += u"\xD800\xD83D\xDE00\xDC00z"sv;
      std::string utf8(before + shift, 'a');
      utf8 += "\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBDz";
      const wide_string wide = wide_of(utf16);
      EXPECT_EQ(view_of(utf16_to_utf8(wide.c_str())), utf8) << "after " << before + shift;
    }
  }
}

// The ASCII case helpers change only ASCII letters, so UTF-8 text keeps every
// multi-byte character through them.
TEST_P(UtfConversion, AsciiCaseMappingKeepsUtf8Characters) {
  const wide_string wide = wide_of(
      u"Stra\x00DF"
      "e \x20AC \xD83D\xDE00 \x00E9t\x00E9"sv);
  const narrow_string upper = to_upper_ascii(utf16_to_utf8(wide.c_str()));
  EXPECT_EQ(hex_units(utf8_to_utf16(upper.c_str())),
            hex_units(u"STRA\x00DF"
                      "E \x20AC \xD83D\xDE00 \x00E9T\x00E9"sv));
  const narrow_string lower = to_lower_ascii(upper);
  EXPECT_EQ(hex_units(utf8_to_utf16(lower.c_str())),
            hex_units(u"stra\x00DF"
                      "e \x20AC \xD83D\xDE00 \x00E9t\x00E9"sv));
}

// Every row of the tables, at every place in the blocks and steps of the
// vector paths: after a run of ASCII or of mixed characters, and followed by
// mixed text, so a row falls on each lane of a step and on each step's end.
TEST_P(UtfConversion, RowsConvertAtEveryPlaceInAStep) {
  const char32_t prefix_pattern[] = {0xE9, 0x20AC, 0x1F600, 'q', 0x3B1, 0x65E5};
  const char32_t suffix_pattern[] = {'s', 0x1F600, 0xE9, 0x20AC, 't', 0x65E5, 0x3B1, 'u'};
  std::string suffix8;
  std::u16string suffix16;
  for (std::size_t i = 0; suffix8.size() < 100; ++i) {
    test::append_utf8(suffix8, suffix_pattern[i % std::size(suffix_pattern)]);
    test::append_utf16(suffix16, suffix_pattern[i % std::size(suffix_pattern)]);
  }
  for (const bool mixed : {false, true}) {
    std::string prefix8;
    std::u16string prefix16;
    for (std::size_t k = 0; k < 90; ++k) {
      const std::pair<const text_row*, std::size_t> tables[] = {
          {well_formed_rows, std::size(well_formed_rows)},
          {ill_formed_utf8_rows, std::size(ill_formed_utf8_rows)}};
      for (const auto& [table, rows] : tables) {
        for (std::size_t i = 0; i < rows; ++i) {
          const text_row& row = table[i];
          const std::string utf8 = prefix8 + std::string(row.utf8) + suffix8;
          const std::u16string utf16 = prefix16 + std::u16string(row.utf16) + suffix16;
          ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
              << (mixed ? "mixed" : "ASCII") << " prefix of " << k << ", row "
              << hex_bytes(row.utf8);
          if (table == well_formed_rows) {
            ASSERT_EQ(hex_bytes(view_of(utf16_to_utf8(wide_of(utf16).c_str()))), hex_bytes(utf8))
                << (mixed ? "mixed" : "ASCII") << " prefix of " << k << ", row "
                << hex_bytes(row.utf8);
          }
        }
      }
      for (const text_row& row : ill_formed_utf16_rows) {
        const std::u16string utf16 = prefix16 + std::u16string(row.utf16) + suffix16;
        const std::string utf8 = prefix8 + std::string(row.utf8) + suffix8;
        ASSERT_EQ(hex_bytes(view_of(utf16_to_utf8(wide_of(utf16).c_str()))), hex_bytes(utf8))
            << (mixed ? "mixed" : "ASCII") << " prefix of " << k << ", row "
            << hex_units(row.utf16);
      }
      const char32_t next = mixed ? prefix_pattern[k % std::size(prefix_pattern)] : 'p';
      test::append_utf8(prefix8, next);
      test::append_utf16(prefix16, next);
    }
  }
}

// Ill-formed pieces shaped like the characters around them (a lead and the
// same number of continuation bytes), at every place of a long text of two-
// or three-byte characters: blocks whose layout alone looks uniform still
// need the check.
TEST_P(UtfConversion, PiecesShapedLikeTheirTextConvertAtEveryPlace) {
  const struct {
    char32_t around;
    text_row pieces[5];
  } texts[] = {
      {0xE9,
       {{"\xC0\x80"sv, u"\xFFFD\xFFFD"sv},
        {"\xC1\xBF"sv, u"\xFFFD\xFFFD"sv},
        {"\xE2\x82"sv, u"\xFFFD"sv},
        {"\xF0\x9F"sv, u"\xFFFD"sv},
        {"\xF4\x90"sv, u"\xFFFD"sv}}},
      {0x65E5,
       {{"\xE0\x80\x80"sv, u"\xFFFD\xFFFD"sv},
        {"\xED\xA0\x80"sv, u"\xFFFD\xFFFD"sv},
        {"\xF4\x90\x80"sv, u"\xFFFD\xFFFD"sv},
        {"\xF0\x9F\x98"sv, u"\xFFFD"sv},
        {"\xF5\x80\x80"sv, u"\xFFFD\xFFFD\xFFFD"sv}}},
  };
  constexpr std::size_t characters = 120;
  for (const auto& text : texts) {
    for (const text_row& piece : text.pieces) {
      for (std::size_t at = 0; at < characters; ++at) {
        std::string utf8;
        std::u16string utf16;
        for (std::size_t i = 0; i < characters; ++i) {
          if (i == at) {
            utf8 += piece.utf8;
            utf16 += piece.utf16;
          } else {
            test::append_utf8(utf8, text.around);
            test::append_utf16(utf16, text.around);
          }
        }
        ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
            << hex_bytes(piece.utf8) << " at character " << at;
      }
    }
  }
}

// A four-byte character before a run of three-byte ones, at every byte of a
// block: a step may start at its low surrogate's bytes, which the run's
// layout does not show.
TEST_P(UtfConversion, RunAfterFourByteCharacterConvertsAtEveryPlace) {
  for (std::size_t shift = 0; shift < 64; ++shift) {
    std::string utf8(shift + 1, 'a');
    std::u16string utf16(shift + 1, u'a');
    for (std::size_t i = 0; i < 80; ++i) {
      const char32_t cp = i % 40 == 0 ? char32_t{0x1F600} : char32_t{0x65E5};
      test::append_utf8(utf8, cp);
      test::append_utf16(utf16, cp);
    }
    ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16)) << "after " << shift;
  }
}

// Every run of four characters of one to four bytes, and of six of one or
// two bytes, repeated through a text after 0 to 63 ASCII bytes: a decoder of
// 12-byte windows meets each layout of their character ends at every place
// of a block, windows that end inside a character, and four-byte characters
// at each byte of a window.
TEST_P(UtfConversion, RunsOfCharacterLengthsConvertAtEveryPlace) {
  // Code points of each length, varied along the text so that a unit taken
  // from the wrong lane shows.
  const auto character = [](std::size_t length, std::size_t i) -> char32_t {
    const char32_t vary = static_cast<char32_t>(i % 7);
    switch (length) {
      case 1:
        return U'a' + vary;
      case 2:
        return 0x3B1 + 0x61 * vary;
      case 3:
        return 0x65E5 + 0x1111 * vary;
      default:
        return 0x1F600 + 0x11111 * vary;
    }
  };
  struct run {
    std::size_t lengths[6];
    std::size_t count;
  };
  std::vector<run> runs;
  for (std::size_t r = 0; r < 256; ++r) {
    runs.push_back({{1 + r % 4, 1 + r / 4 % 4, 1 + r / 16 % 4, 1 + r / 64 % 4}, 4});
  }
  for (std::size_t r = 0; r < 64; ++r) {
    run six{{}, 6};
    for (std::size_t k = 0; k < 6; ++k) six.lengths[k] = 1 + ((r >> k) & 1);
    runs.push_back(six);
  }
  for (const run& r : runs) {
    for (std::size_t shift = 0; shift < 64; ++shift) {
      std::string utf8(shift, 'x');
      std::u16string utf16(shift, u'x');
      for (std::size_t i = 0; utf8.size() < shift + 160; ++i) {
        const char32_t cp = character(r.lengths[i % r.count], i);
        test::append_utf8(utf8, cp);
        test::append_utf16(utf16, cp);
      }
      ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
          << "run of " << hex_bytes(utf8.substr(shift, 16)) << " after " << shift;
    }
  }
}

// Runs of continuation bytes longer than any character has, alone or after a
// whole character, at every place of mixed text: windows in which no
// character ends, or whose first character seems to take five bytes or more.
TEST_P(UtfConversion, OverlongContinuationRunsConvertAtEveryPlace) {
  const text_row pieces[] = {
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"sv,
       u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"sv},
      {"\xF0\x9F\x98\x80\x80\x80"sv, u"\xD83D\xDE00\xFFFD\xFFFD"sv},
      {"\xE6\x97\xA5\x80\x80\x80\x80\x80"sv, u"\x65E5\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"sv},
      {"\xC3\xA9\xBF\xBF\xBF"sv, u"\x00E9\xFFFD\xFFFD\xFFFD"sv},
  };
  const char32_t around[] = {'a', 0xE9, 0x65E5, 0x1F600, 'b', 0x3B1, 0x3B2};
  constexpr std::size_t characters = 90;
  for (const text_row& piece : pieces) {
    for (std::size_t at = 0; at < characters; ++at) {
      std::string utf8;
      std::u16string utf16;
      for (std::size_t i = 0; i < characters; ++i) {
        if (i == at) {
          utf8 += piece.utf8;
          utf16 += piece.utf16;
        }
        test::append_utf8(utf8, around[i % std::size(around)]);
        test::append_utf16(utf16, around[i % std::size(around)]);
      }
      ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
          << hex_bytes(piece.utf8) << " at character " << at;
    }
  }
}

// A piece, whole or broken, after a text of any length, followed by a long
// ASCII run or by nothing. The run's blocks are not checked themselves, so
// the bytes before them, which a step of another kind left anywhere in a
// block, must be. Texts of two- or three-byte characters only take blocks of
// a fixed layout, which may stop short of the bytes they checked. At the end,
// the last bytes are checked apart, and a sequence cut short by the end shows
// only there.
TEST_P(UtfConversion, PiecesAtTheEndOrBeforeLongAsciiConvertAfterEveryPrefix) {
  const text_row pieces[] = {
      {"\xC3\xA9"sv, u"\x00E9"sv},
      {"\xC3"sv, u"\xFFFD"sv},
      {"\xE2\x82"sv, u"\xFFFD"sv},
      {"\xF0\x9F\x98"sv, u"\xFFFD"sv},
      {"\x80"sv, u"\xFFFD"sv},
      {"\xED\xA0\x80"sv, u"\xFFFD\xFFFD"sv},
      {"\xF0\x9F\x98\x80\x80"sv, u"\xD83D\xDE00\xFFFD"sv},
  };
  const std::u32string_view patterns[] = {
      U"\u00E9a\u65E5\U0001F600\u03B1b\u20AC"sv,
      U"\u65E5\u672C\u8A9E"sv,
      U"\u00E9\u03B1"sv,
  };
  for (std::size_t n = 0; n < std::size(patterns); ++n) {
    const std::u32string_view pattern = patterns[n];
    std::string prefix8;
    std::u16string prefix16;
    for (std::size_t k = 0; k < 100; ++k) {
      for (const text_row& piece : pieces) {
        for (const std::size_t ascii_after : {std::size_t{150}, std::size_t{0}}) {
          const std::string utf8 =
              prefix8 + std::string(piece.utf8) + std::string(ascii_after, 'z');
          const std::u16string utf16 =
              prefix16 + std::u16string(piece.utf16) + std::u16string(ascii_after, u'z');
          ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
              << hex_bytes(piece.utf8) << " after " << k << " characters of pattern " << n
              << ", then " << ascii_after << " ASCII";
        }
      }
      test::append_utf8(prefix8, pattern[k % pattern.size()]);
      test::append_utf16(prefix16, pattern[k % pattern.size()]);
    }
  }
}

// A piece, whole or broken, opening a text of every length up to a few
// blocks: a short text's first bytes are checked in one block with the rest,
// with nothing before them.
TEST_P(UtfConversion, PiecesOpeningTextsOfEveryLengthConvert) {
  const text_row pieces[] = {
      {"\x80"sv, u"\xFFFD"sv},
      {"\xBF\xBF"sv, u"\xFFFD\xFFFD"sv},
      {"\xC3"sv, u"\xFFFD"sv},
      {"\xE2\x82"sv, u"\xFFFD"sv},
      {"\xED\xA0\x80"sv, u"\xFFFD\xFFFD"sv},
      {"\xF0\x9F\x98\x80"sv, u"\xD83D\xDE00"sv},
      {"\xC3\xA9"sv, u"\x00E9"sv},
  };
  const std::u32string_view pattern = U"a\u00E9\u65E5\U0001F600b\u03B1\u20AC"sv;
  for (const text_row& piece : pieces) {
    std::string utf8(piece.utf8);
    std::u16string utf16(piece.utf16);
    for (std::size_t i = 0; utf8.size() < 140; ++i) {
      test::append_utf8(utf8, pattern[i % pattern.size()]);
      test::append_utf16(utf16, pattern[i % pattern.size()]);
      ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
          << hex_bytes(piece.utf8) << " opening " << utf8.size() << " bytes";
    }
  }
}

// A well-formed character of another length at every place of a long text of
// two- or three-byte characters, after 0 to 2 ASCII bytes: a block whose
// layout looks uniform may end in the lead of a longer character.
TEST_P(UtfConversion, OtherCharactersInUniformTextConvertAtEveryPlace) {
  const struct {
    char32_t around;
    char32_t others[3];
  } texts[] = {
      {0x707, {'a', 0xA507, 0x1F600}},
      {0x65E5, {'a', 0xE9, 0x1F600}},
  };
  constexpr std::size_t characters = 120;
  for (const auto& text : texts) {
    for (const char32_t other : text.others) {
      for (std::size_t shift = 0; shift < 3; ++shift) {
        for (std::size_t at = 0; at < characters; ++at) {
          std::string utf8(shift, 'a');
          std::u16string utf16(shift, u'a');
          for (std::size_t i = 0; i < characters; ++i) {
            test::append_utf8(utf8, i == at ? other : text.around);
            test::append_utf16(utf16, i == at ? other : text.around);
          }
          ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
              << std::hex << other << " in " << text.around << std::dec << " at character " << at
              << " after " << shift;
        }
      }
    }
  }
}

// Texts of one sequence length, of every length up to a few steps, against
// the plain writer: the steps' ends fall on every byte of a character.
TEST_P(UtfConversion, TextsOfEachSequenceLengthConvert) {
  for (const char32_t cp : {char32_t{'a'}, char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F600}}) {
    std::string utf8;
    std::u16string utf16;
    for (std::size_t n = 0; n < 160; ++n) {
      ASSERT_EQ(hex_units(utf8_to_utf16(utf8.c_str())), hex_units(utf16))
          << std::hex << cp << " x" << n;
      ASSERT_EQ(hex_bytes(view_of(utf16_to_utf8(wide_of(utf16).c_str()))), hex_bytes(utf8))
          << std::hex << cp << " x" << n;
      test::append_utf8(utf8, cp);
      test::append_utf16(utf16, cp);
    }
  }
}

// Texts of every length up to a few steps, each ending at the end of a page
// that an unreadable one follows: a read past the terminator faults.
TEST_P(UtfConversion, TextsBeforeAnUnreadablePageConvert) {
  test::memory_pages pages(2);
  pages.make_unreadable(1);
  char* const page_end = static_cast<char*>(pages.address()) + test::memory_pages::page_size();
  const std::u32string_view patterns[] = {
      U"a\u00E9\u65E5\U0001F600b\u03B1\u20AC"sv,
      U"\u65E5\u672C\u8A9E"sv,
      U"\u00E9\u03B1"sv,
      U"\U0001F600\U0001F601"sv,
      U"abc\u00E9"sv,
  };
  for (const std::u32string_view pattern : patterns) {
    std::string utf8;
    std::u16string utf16;
    for (std::size_t i = 0; utf8.size() < 260; ++i) {
      test::append_utf8(utf8, pattern[i % pattern.size()]);
      test::append_utf16(utf16, pattern[i % pattern.size()]);
      char* const text = page_end - (utf8.size() + 1);
      std::memcpy(text, utf8.c_str(), utf8.size() + 1);
      ASSERT_EQ(hex_units(utf8_to_utf16(text)), hex_units(utf16))
          << utf8.size() << " bytes of " << hex_bytes(utf8.substr(0, 16));
    }
  }
}

// UTF-16 text starting at every unit of a 32-byte block, ASCII for a while and
// then not: the measuring pass takes the units before the first aligned block
// one by one, then whole aligned blocks while they are ASCII.
TEST_P(UtfConversion, Utf16AtEveryAlignmentConverts) {
  alignas(64) static wide_char buffer[256];
  for (std::size_t shift = 0; shift < 16; ++shift) {
    for (std::size_t ascii = 0; ascii < 70; ++ascii) {
      for (const char32_t cp : {char32_t{0}, char32_t{0xE9}, char32_t{0x1F600}}) {
        std::string utf8(ascii, 'a');
        std::u16string utf16(ascii, u'a');
        if (cp != 0) {
          test::append_utf8(utf8, cp);
          test::append_utf16(utf16, cp);
          utf8 += "bc";
          utf16 += u"bc";
        }
        for (std::size_t i = 0; i <= utf16.size(); ++i) buffer[shift + i] = utf16.c_str()[i];
        ASSERT_EQ(hex_bytes(view_of(utf16_to_utf8(buffer + shift))), hex_bytes(utf8))
            << "shift " << shift << ", " << ascii << " ASCII, then " << std::hex << cp;
      }
    }
  }
}

// Each conversion takes one block from the module's free store, sized for its
// result (the system's conversion counts the terminator in its size).
TEST_P(UtfConversion, ResultsTakeOneBlockOfTheirSize) {
  const char32_t pattern[] = {'a', 0xE9, 0x20AC, 0x1F600, 'b', 'c'};
  for (std::size_t characters : {40u, 1000u, 100000u}) {
    std::string utf8;
    std::u16string utf16;
    for (std::size_t i = 0; i < characters; ++i) {
      test::append_utf8(utf8, pattern[i % std::size(pattern)]);
      test::append_utf16(utf16, pattern[i % std::size(pattern)]);
    }
    const wide_string wide = wide_of(utf16);
    oom_chunk_stats before{}, after{};
    oom_chunk_get_stats(&before);
    const wide_string got16 = utf8_to_utf16(utf8.c_str());
    const narrow_string got8 = utf16_to_utf8(wide.c_str());
    oom_chunk_get_stats(&after);
    EXPECT_EQ(after.allocations - before.allocations, 2u) << characters;
    EXPECT_EQ(after.outstanding - before.outstanding, 2) << characters;
    EXPECT_EQ(got16.size(), utf16.size());
    EXPECT_LE(got16.capacity(), got16.size() + 1) << characters;
    EXPECT_EQ(got8.size(), utf8.size());
    EXPECT_LE(got8.capacity(), got8.size() + 1) << characters;
  }
}

// One piece, whole or broken, at every place of a long ASCII text laid at the
// start of a 256-byte group, where the measuring passes take four blocks at a
// time.
TEST_P(UtfConversion, PiecesInLongAsciiConvertAtEveryPlace) {
  alignas(256) static char utf8_buffer[1024];
  alignas(256) static wide_char utf16_buffer[1024];
  const text_row utf8_pieces[] = {
      {"\xC3\xA9"sv, u"\x00E9"sv},     {"\xF0\x9F\x98\x80"sv, u"\xD83D\xDE00"sv},
      {"\xF0\x9F\x98"sv, u"\xFFFD"sv}, {"\xED\xA0\x80"sv, u"\xFFFD\xFFFD"sv},
      {"\x80"sv, u"\xFFFD"sv},
  };
  const text_row utf16_pieces[] = {
      {"\xC3\xA9"sv, u"\x00E9"sv},
      {"\xF0\x9F\x98\x80"sv, u"\xD83D\xDE00"sv},
      {"\xEF\xBF\xBD"sv, u"\xD83D"sv},
      {"\xEF\xBF\xBD"sv, u"\xDE00"sv},
  };
  constexpr std::size_t length = 700;
  for (std::size_t at = 0; at < 600; ++at) {
    for (const text_row& piece : utf8_pieces) {
      std::string utf8(at, 'a');
      std::u16string utf16(at, u'a');
      utf8 += piece.utf8;
      utf16 += piece.utf16;
      utf8.resize(length, 'b');
      utf16.resize(utf16.size() + length - (at + piece.utf8.size()), u'b');
      std::memcpy(utf8_buffer, utf8.c_str(), utf8.size() + 1);
      ASSERT_EQ(hex_units(utf8_to_utf16(utf8_buffer)), hex_units(utf16))
          << hex_bytes(piece.utf8) << " at " << at;
    }
    for (const text_row& piece : utf16_pieces) {
      std::u16string utf16(at, u'a');
      std::string utf8(at, 'a');
      utf16 += piece.utf16;
      utf8 += piece.utf8;
      utf16.resize(length, u'b');
      utf8.resize(utf8.size() + length - (at + piece.utf16.size()), 'b');
      for (std::size_t i = 0; i <= utf16.size(); ++i) utf16_buffer[i] = utf16.c_str()[i];
      ASSERT_EQ(hex_bytes(view_of(utf16_to_utf8(utf16_buffer))), hex_bytes(utf8))
          << hex_units(piece.utf16) << " at " << at;
    }
  }
}

// Surrogates, paired, unpaired and reversed, at every unit of a text of
// two- and three-byte characters that starts at several places of a 256-byte
// block: counting takes aligned blocks, four at a time from a 256-byte
// boundary, and converting takes steps from the text's start, so a pair
// falls across each of their ends; the last steps write at the result's end,
// where no store may reach past it.
TEST_P(UtfConversion, SurrogatesAtEveryPlaceInLongTextConvert) {
  alignas(256) static wide_char buffer[512];
  const text_row pieces[] = {
      {"\xF0\x9F\x98\x80"sv, u"\xD83D\xDE00"sv},
      {"\xF4\x8F\xBF\xBF"sv, u"\xDBFF\xDFFF"sv},
      {"\xEF\xBF\xBD"sv, u"\xD800"sv},
      {"\xEF\xBF\xBD"sv, u"\xDFFF"sv},
      {"\xEF\xBF\xBD\xEF\xBF\xBD"sv, u"\xDC00\xD800"sv},
      {"\xEF\xBF\xBD\xF0\x90\x80\x80"sv, u"\xD800\xD800\xDC00"sv},
  };
  const char32_t around[] = {0x65E5, 'a', 0xE9, 0x3B1, 0x20AC};
  constexpr std::size_t length = 170;
  for (const std::size_t shift : {0u, 1u, 2u, 31u, 33u, 63u, 64u, 95u, 127u}) {
    for (const text_row& piece : pieces) {
      for (std::size_t at = 0; at + piece.utf16.size() <= length; ++at) {
        std::u16string utf16;
        std::string utf8;
        for (std::size_t i = 0; utf16.size() < length; ++i) {
          if (utf16.size() == at) {
            utf16 += piece.utf16;
            utf8 += piece.utf8;
          } else {
            test::append_utf16(utf16, around[i % std::size(around)]);
            test::append_utf8(utf8, around[i % std::size(around)]);
          }
        }
        for (std::size_t i = 0; i <= utf16.size(); ++i) buffer[shift + i] = utf16.c_str()[i];
        ASSERT_EQ(hex_bytes(view_of(utf16_to_utf8(buffer + shift))), hex_bytes(utf8))
            << hex_units(piece.utf16) << " at " << at << ", text " << shift
            << " units into a block";
      }
    }
  }
}

}  // namespace
}  // namespace idmint
