// Our transcoder where the platforms differ, and how it chooses its path.
#include "text/utf/utf_conversion.h"

#include "platform/processor_features.h"
#include "support/syscall_override.h"
#include "text/utf/utf_path_test.h"
#include "text/utf/utf_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::hex_units;

class UtfShortTail : public test::utf_path_test {};

INSTANTIATE_TEST_SUITE_P(Paths, UtfShortTail, testing::ValuesIn(test::runnable_utf_paths()),
                         test::utf_path_name);

// A four-byte lead byte with one more byte before the end of the text: the
// lead alone is the ill-formed piece, and the byte after it stays (Wine's
// conversion drops it; see utf_conversion.h).
TEST_P(UtfShortTail, ByteAfterACutFourByteLeadStays) {
  const struct {
    std::string_view utf8;
    std::u16string_view utf16;
  } rows[] = {
      {"\xF1"
       "a"sv,
       u"\xFFFD"
       "a"sv},
      {"\xF4\xC1"sv, u"\xFFFD\xFFFD"sv},
      {"\xF0"
       "a"sv,
       u"\xFFFD"
       "a"sv},
      {"x\xF1"
       "a"sv,
       u"x\xFFFD"
       "a"sv},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(hex_units(utf8_to_utf16(std::string(row.utf8).c_str())), hex_units(row.utf16))
        << test::hex_bytes(row.utf8);
  }
}

std::uint32_t counted_features_calls = 0;
std::uint32_t counted_features() {
  ++counted_features_calls;
  return 0;
}

// The path is chosen once, from the seam, until the features are read again.
TEST(UtfConversionPaths, ChosenOnceFromTheSeamsFeatures) {
  {
    test::scoped_syscall count(&platform::syscall_table::processor_features, counted_features);
    counted_features_calls = 0;
    utf_conversion_reread_features();
    EXPECT_EQ(counted_features_calls, 1u);
    EXPECT_EQ(std::string(utf_conversion_active_path()), "scalar");
    utf8_to_utf16("text");
    utf16_to_utf8(u"text");
    EXPECT_EQ(counted_features_calls, 1u);
  }
  utf_conversion_reread_features();
  EXPECT_EQ(std::string(utf_conversion_active_path()),
            utf_conversion_path(platform::detect_processor_features()));
}

// Each path needs every extension it uses; a processor without one takes
// the next narrower path.
TEST(UtfConversionPaths, EachPathNeedsAllItsExtensions) {
  using namespace platform;
  const std::uint32_t sse41 = feature_sse2 | feature_ssse3 | feature_sse41;
  const std::uint32_t avx512 = feature_avx512f | feature_avx512bw;
  const std::uint32_t vbmi2 = feature_avx512vbmi | feature_avx512vbmi2 | feature_bmi2;
  const struct {
    std::uint32_t features;
    std::string_view path;
  } rows[] = {
      {0, "scalar"},
      {feature_sse2 | feature_ssse3, "scalar"},
      {feature_sse2 | feature_sse41, "scalar"},
      {sse41, "sse4.1"},
      {sse41 | feature_avx2, "avx2"},
      {sse41 | feature_avx2 | feature_avx512f, "avx2"},
      {sse41 | feature_avx2 | feature_avx512bw, "avx2"},
      {sse41 | avx512, "sse4.1"},
      {sse41 | feature_avx2 | avx512, "avx512"},
      {sse41 | avx512 | vbmi2, "sse4.1"},
      {sse41 | feature_avx2 | avx512 | feature_avx512vbmi2, "avx512"},
      {sse41 | feature_avx2 | avx512 | (vbmi2 - feature_bmi2), "avx512"},
      {sse41 | feature_avx2 | avx512 | vbmi2, "avx512vbmi2"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(utf_conversion_path(row.features), row.path) << std::hex << row.features;
  }
}

}  // namespace
}  // namespace idmint
