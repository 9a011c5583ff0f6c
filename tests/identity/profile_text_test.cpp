#include "identity/profile_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace idmint {
namespace {

std::string plain(const narrow_string& text) {
  return std::string(text.data(), text.size());
}

TEST(ProfileText, UpdateChangesOnlyWhatItMustByteForByte) {
  struct row {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  const row rows[] = {
      {"empty text", "", "s", "k", "v", "[s]\nk=v\n"},
      {"value replaced in place, blanks and case kept", "[S]\r\n  K = old  \r\nz=3\r\n", "s", "k",
       "new", "[S]\r\n  K = new  \r\nz=3\r\n"},
      {"same value leaves the text as it was", "; c\n[s]\n k = v \n", "s", "k", "v",
       "; c\n[s]\n k = v \n"},
      {"new key after the section's last line", "; top\n[a]\nx=1\n; note\n\n[b]\ny=2\n", "a", "k",
       "v", "; top\n[a]\nx=1\n; note\nk=v\n\n[b]\ny=2\n"},
      {"new key in an empty last section without line end", "[a]\nx=1\n[b]", "b", "k", "v",
       "[a]\nx=1\n[b]\nk=v\n"},
      {"new section after text without line end", "[a]\nx=1", "b", "k", "v",
       "[a]\nx=1\n[b]\nk=v\n"},
      {"new lines end like the first line", "[a]\r\nx=1\r\n", "b", "k", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"entry before any section is no entry", "k=1\n[s]\n", "s", "k", "2", "k=1\n[s]\nk=2\n"},
      {"comment is no entry", "[s]\n;k=1\n", "s", "k", "2", "[s]\n;k=1\nk=2\n"},
      {"only the first section of the name", "[s]\nx=1\n[t]\n[S]\nk=1\n", "s", "k", "2",
       "[s]\nx=1\nk=2\n[t]\n[S]\nk=1\n"},
      {"names trimmed, value stored as given", "", " s ", " k ", " v ", "[s]\nk= v \n"},
      {"quoted value stored as given", "", "s", "k", "\"v\"", "[s]\nk=\"v\"\n"},
      {"quoted value replaced whole", "[s]\nk = \"old\" \n", "s", "k", "new", "[s]\nk = new \n"},
      {"lines of no form kept", "garbage\n[s]\nnoequals\n", "s", "k", "v",
       "garbage\n[s]\nnoequals\nk=v\n"},
      {"last line ending in a lone CR", "[a]\nx=1\r", "a", "k", "v", "[a]\nx=1\rk=v\n"},
      {"lone CR lines", "[a]\rx=1\r", "a", "k", "v", "[a]\rx=1\rk=v\r"},
      {"new section after a lone CR", "[a]\nx=1\r", "b", "k", "v", "[a]\nx=1\r[b]\nk=v\n"},
      {"header without ] names a section", "[s\nx=1\n", "s", "k", "v", "[s\nx=1\nk=v\n"},
      {"section name ends at the first ]", "[s]x]\nx=1\n", "s", "k", "v", "[s]x]\nx=1\nk=v\n"},
      {"an empty header ends the section", "[s]\nx=1\n[]\ny=2\n", "s", "k", "v",
       "[s]\nx=1\nk=v\n[]\ny=2\n"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(plain(profile_update(r.before, r.section, r.key, r.value)), r.after) << r.name;
  }
}

TEST(ProfileText, RemoveTakesTheLineThatLookupFindsAndNothingElse) {
  struct row {
    const char* name;
    const char* before;
    const char* key;
    const char* after;
  };
  const row rows[] = {
      {"the entry's line with its line end", "[s]\nk=1\nj=2\n", "k", "[s]\nj=2\n"},
      {"blanks, case and CR LF", "; c\r\n[S]\r\n  K = v \r\n[t]\r\nk=2\r\n", "k",
       "; c\r\n[S]\r\n[t]\r\nk=2\r\n"},
      {"last line without line end", "[s]\nj=2\nk=1", "k", "[s]\nj=2\n"},
      {"an empty value is an entry too", "[s]\nk=\n", "k", "[s]\n"},
      {"only the first of two", "[s]\nk=1\nk=2\n", "k", "[s]\nk=2\n"},
      {"the same key of another section stays", "[t]\nk=1\n[s]\nj=2\n", "k",
       "[t]\nk=1\n[s]\nj=2\n"},
      {"a comment of that name stays", "[s]\n;k=1\n", "k", "[s]\n;k=1\n"},
      {"no section", "", "k", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(plain(profile_remove(r.before, "s", r.key)), r.after) << r.name;
  }
}

TEST(ProfileText, LookupFindsTheFirstEntryOfTheNamedSection) {
  struct row {
    const char* text;
    const char* section;
    const char* key;
    const char* value;  // nullptr: not found
  };
  const row rows[] = {
      {"", "s", "k", nullptr},
      {"[s]\n", "s", "k", nullptr},
      {"[t]\nk=1\n", "s", "k", nullptr},
      {"k=1\n[s]\n", "s", "k", nullptr},
      {"[s]\nk=\n", "s", "k", ""},
      {"[ S ]\n\tK\t=\t v w \t\n", "s", "k", "v w"},
      {"[s]\r\nk=1\r\n", "s", "k", "1"},
      {"[s]\nk=1\nk=2\n", "s", "k", "1"},
      {"[s]\nx=1\n[s]\nk=2\n", "s", "k", nullptr},
      {"[s]\n;k=1\n", "s", "k", nullptr},
      {"[s]\nk=a=b\n", "s", "k", "a=b"},
      {"[s]\n=1\n", "s", "", nullptr},
      {"[s]\nk=\"K3X\"\n", "s", "k", "K3X"},
      {"[s]\nk= 'K3X' \n", "s", "k", "K3X"},
      {"[s]\nk=\" a \"\n", "s", "k", " a "},
      {"[s]\nk=\"\"\n", "s", "k", ""},
      {"[s]\nk=\"\n", "s", "k", "\""},
      {"[s]\nk=\"K3X'\n", "s", "k", "\"K3X'"},
      {"[s]\nk=\"a\"b\"\n", "s", "k", "a\"b"},
      {"[s]\rk=1\rj=2\r", "s", "j", "2"},
      {"[s]\nk=1\rj=2\r\n", "s", "k", "1"},
      {"[s]x]\nk=1\n", "s", "k", "1"},
      {"[s]x]\nk=1\n", "s]x", "k", nullptr},
      {"[s\nk=1\n", "s", "k", "1"},
      {"[s]\nk=1\n[\nj=2\n", "s", "j", nullptr},
      {"[s]\nk=\v v \v\n", "s", "k", "v"},
      {"[s]\nk=1\n", "\ts", "k", nullptr},
      {"[s]\nk=1\n", " s ", "\tk ", "1"},
      {"[s]\nv=[x]\n  [t]\nk=1\n", "s", "v", "[x]"},
      {"[s]\nv=[x]\n  [t]\nk=1\n", "s", "k", nullptr},
      {"x=[s]\n[t]\n[s]\nk=1\n", "s", "k", "1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(r.text)) + " " + r.section + "/" + r.key);
    std::string_view value("unchanged");
    const bool found = profile_lookup(r.text, r.section, r.key, value);
    EXPECT_EQ(found, r.value != nullptr);
    if (r.value != nullptr) {
      EXPECT_EQ(value, r.value);
    }
  }
}

TEST(ProfileText, OnlyNamesAndValuesThatReadBackAreStorable) {
  struct row {
    const char* section;
    const char* key;
    const char* value;
    bool storable;
  };
  const row rows[] = {
      {"setupparams", "productid", "A1B", true},
      {"s", "k", "", true},
      {"", "k", "v", false},
      {" ", "k", "v", false},
      {"s]", "k", "v", false},
      {"s\n", "k", "v", false},
      {"s", "", "v", false},
      {"s", "a=b", "v", false},
      {"s", "[k", "v", false},
      {"s", ";k", "v", false},
      {"s", "k\r", "v", false},
      {"s", "k", "v\nw", false},
      {"\ts", "k", "v", false},
      {"s\t", "k", "v", false},
      {" s ", " k\t", " \"v\" ", true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(profile_storable(r.section, r.key, r.value), r.storable)
        << "[" << r.section << "] " << r.key << "=" << r.value;
  }
}

}  // namespace
}  // namespace idmint
