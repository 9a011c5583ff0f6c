#include "identity/profile_text.h"

#include <gtest/gtest.h>

#include <string>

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
      {"first of two sections of the name", "[s]\nx=1\n[t]\n[S]\nk=1\n", "s", "k", "2",
       "[s]\nx=1\n[t]\n[S]\nk=2\n"},
      {"names and value trimmed", "", " s ", " k ", " v ", "[s]\nk=v\n"},
      {"lines of no form kept", "garbage\n[s\n[s]\nnoequals\n", "s", "k", "v",
       "garbage\n[s\n[s]\nnoequals\nk=v\n"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(plain(profile_update(r.before, r.section, r.key, r.value)), r.after) << r.name;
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
      {"[s]\nx=1\n[s]\nk=2\n", "s", "k", "2"},
      {"[s]\n;k=1\n", "s", "k", nullptr},
      {"[s]\nk=a=b\n", "s", "k", "a=b"},
      {"[s]\n=1\n", "s", "", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    narrow_string value("unchanged");
    const bool found = profile_lookup(r.text, r.section, r.key, value);
    EXPECT_EQ(found, r.value != nullptr);
    if (r.value != nullptr) {
      EXPECT_EQ(plain(value), r.value);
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
  };
  for (const auto& r : rows) {
    EXPECT_EQ(profile_storable(r.section, r.key, r.value), r.storable)
        << "[" << r.section << "] " << r.key << "=" << r.value;
  }
}

}  // namespace
}  // namespace idmint
