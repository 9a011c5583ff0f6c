#include "text/guid/guid_text.h"

#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;
using test::view_of;

constexpr GUID zero_guid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr GUID sample_guid = {
    0x5D72951E, 0x2B86, 0x41B9, {0x83, 0x5F, 0x46, 0x43, 0x46, 0x92, 0x82, 0x69}};

bool same(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

TEST(GuidText, WritesTheBracedUpperCaseForm) {
  EXPECT_EQ(view_of(guid_to_string(zero_guid)), "{00000000-0000-0000-0000-000000000000}"sv);
  EXPECT_EQ(view_of(guid_to_string(sample_guid)), "{5D72951E-2B86-41B9-835F-464346928269}"sv);
  const GUID top = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  EXPECT_EQ(view_of(guid_to_string(top)), "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"sv);
}

struct read_row {
  std::string_view text;
  GUID guid;
};

// Accepted: either case of digit; the text ends at its first zero byte.
const read_row good_rows[] = {
    {"{00000000-0000-0000-0000-000000000000}"sv, zero_guid},
    {"{5D72951E-2B86-41B9-835F-464346928269}"sv, sample_guid},
    {"{5d72951e-2b86-41b9-835f-464346928269}"sv, sample_guid},
    {"{5D72951e-2b86-41B9-835f-464346928269}"sv, sample_guid},
    {"{5D72951E-2B86-41B9-835F-464346928269}\0tail"sv, sample_guid},
    {"{01234567-89AB-CDEF-0123-456789ABCDEF}"sv,
     {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}},
};

TEST(GuidText, ReadsTheBracedForm) {
  for (std::size_t i = 0; i < std::size(good_rows); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_TRUE(same(string_to_guid(bytes_of(good_rows[i].text)), good_rows[i].guid));
  }
}

// Every other shape reads as the all-zero GUID, including text the system
// reader fills part of the record from before it gives up.
const std::string_view bad_rows[] = {
    ""sv,
    "{"sv,
    "5D72951E-2B86-41B9-835F-464346928269"sv,  // no braces
    "(5D72951E-2B86-41B9-835F-464346928269)"sv,
    " {5D72951E-2B86-41B9-835F-464346928269}"sv,
    "{5D72951E-2B86-41B9-835F-464346928269}x"sv,  // anything after the brace
    "{5D72951E-2B86-41B9-835F-464346928269"sv,    // no closing brace
    "{5D72951E-2B86-41B9-835F-464346928269x"sv,
    "{5D72951E-2B86-41B9-835F-46434692826}"sv,    // a digit short
    "{5D72951E-2B86-41B9-835F-4643469282690}"sv,  // a digit long
    "{5D72951E-2B86-41B9-835F-46434692826G}"sv,   // a digit out of range, last
    "{GD72951E-2B86-41B9-835F-464346928269}"sv,   // and first
    "{+D72951E-2B86-41B9-835F-464346928269}"sv,
    "{5D72951E_2B86-41B9-835F-464346928269}"sv,  // a hyphen out of place
    "{5D72951E-2B8641B9--835F-464346928269}"sv,
    "{5D72951E-2B86-41B9-835F46-4346928269}"sv,
    "{5D72951E-2B86-41B9-835F-46434692826\xE9}"sv,  // a byte above ASCII
    "{5D72951E-2B86-41B9\0835F-464346928269}"sv,    // cut short by a zero byte
    "{0x72951E-2B86-41B9-835F-464346928269}"sv,
};

TEST(GuidText, OtherTextReadsAsTheZeroGuid) {
  for (std::size_t i = 0; i < std::size(bad_rows); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << bad_rows[i]);
    EXPECT_TRUE(same(string_to_guid(bytes_of(bad_rows[i])), zero_guid));
  }
}

TEST(GuidText, TextAndGuidReverseEachOther) {
  std::uint32_t state = 2463534242u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(testing::Message() << "draw " << i);
    GUID guid;
    guid.Data1 = next();
    guid.Data2 = static_cast<WORD>(next());
    guid.Data3 = static_cast<WORD>(next());
    for (BYTE& b : guid.Data4) b = static_cast<BYTE>(next() >> 24);
    const narrow_string text = guid_to_string(guid);
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(text.find_first_of("abcdef"), narrow_string::npos) << text;
    EXPECT_TRUE(same(string_to_guid(text), guid)) << text;
    EXPECT_EQ(view_of(guid_to_string(string_to_guid(text))), view_of(text));
  }
}

}  // namespace
}  // namespace idmint
