// The platform's profile functions as the product code relies on them: the
// real ones on Windows, the module's own on POSIX, through the same cases.
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/wine_check.h"
#include "support/profile_value.h"
#include "platform/syscalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace idmint {
namespace {

struct read_row {
  const char* name;
  const char* content;  // nullptr: no file
  const char* section;
  const char* key;
  const char* default_text;
  DWORD size;
  const char* expected;
  DWORD count;
  // Where Wine's profile functions read otherwise than Windows': their answer.
  const char* wine = nullptr;
};

const read_row read_rows[] = {
    {"no file", nullptr, "setupparams", "productid", "KLM", 2048, "KLM", 3},
    {"no section", "[other]\nproductid=A1B\n", "setupparams", "productid", "KLM", 2048, "KLM", 3},
    {"no key", "[setupparams]\nother=A1B\n", "setupparams", "productid", "KLM", 2048, "KLM", 3},
    {"found", "[setupparams]\nproductid=A1B\n", "setupparams", "productid", "KLM", 2048, "A1B", 3},
    {"names in other case", "[SetupParams]\nProductID=A1B\n", "setupparams", "productid", "KLM",
     2048, "A1B", 3},
    {"blanks around key and value", "[setupparams]\n  productid  =  A1B  \n", "setupparams",
     "productid", "KLM", 2048, "A1B", 3},
    {"crlf lines", "[setupparams]\r\nproductid=A1B\r\n", "setupparams", "productid", "KLM", 2048,
     "A1B", 3},
    {"empty value", "[setupparams]\nproductid=\n", "setupparams", "productid", "KLM", 2048, "", 0},
    {"value cut to size - 1", "[s]\nk=abcdef\n", "s", "k", "KLM", 4, "abc", 3},
    {"default cut to size - 1", nullptr, "s", "k", "abcdef", 3, "ab", 2},
    {"no default", nullptr, "s", "k", nullptr, 16, "", 0},
    {"default loses trailing blanks", nullptr, "s", "k", "KLM  ", 16, "KLM", 3},
    {"first of two keys", "[s]\nk=one\nk=two\n", "s", "k", "KLM", 16, "one", 3},
    {"key of a later section", "[s]\nk=one\n[t]\nk=two\n", "t", "k", "KLM", 16, "two", 3},
    {"double quotes removed", "[setupparams]\nproductid=\"K3X\"\n", "setupparams", "productid",
     "KLM", 2048, "K3X", 3},
    {"single quotes removed after the blanks", "[s]\nk=  'K3X'  \n", "s", "k", "KLM", 16, "K3X", 3},
    {"quotes that do not match stay", "[s]\nk=\"K3X'\n", "s", "k", "KLM", 16, "\"K3X'", 5},
    {"empty quotes", "[s]\nk=\"\"\n", "s", "k", "KLM", 16, "", 0},
    {"quoted value cut to size - 1", "[s]\nk=\"abcdef\"\n", "s", "k", "KLM", 4, "abc", 3},
    {"lone CR ends a line", "[s]\rk=1\rj=2\r", "s", "j", "KLM", 16, "2", 1},
    {"vertical tabs around a value", "[s]\nk=\v v \v\n", "s", "k", "KLM", 16, "v", 1},
    {"only the first section of a name", "[s]\nx=1\n[t]\n[s]\nk=2\n", "s", "k", "KLM", 16, "KLM",
     3},
    {"an empty header ends the section", "[s]\nk=1\n[]\nj=2\n", "s", "j", "KLM", 16, "KLM", 3},
    {"a bracket inside a line is no header", "[s]\nv=[x]\nk=1\n", "s", "k", "KLM", 16, "1", 1},
    {"section name ends at its first ]", "[s]x]\nk=1\n", "s", "k", "KLM", 16, "1", 1, "KLM"},
    {"header without ] names a section", "[t]\nk=0\n[s\nk=1\n", "s", "k", "KLM", 16, "1", 1, "KLM"},
    {"tab in the section argument stays", "[s]\nk=1\n", "\ts", "k", "KLM", 16, "KLM", 3, "1"},
    {"spaces around the section argument go", "[s]\nk=1\n", " s ", "k", "KLM", 16, "1", 1},
    {"default keeps a trailing tab", nullptr, "s", "k", "KLM\t", 16, "KLM\t", 4},
    {"default keeps leading spaces", nullptr, "s", "k", "  KLM", 16, "  KLM", 5},
};

TEST(ProfileFunctions, ReadCopiesAndCountsTheValueOrTheDefault) {
  for (const auto& r : read_rows) {
    SCOPED_TRACE(r.name);
    test::temp_folder folder;
    const std::string file = (folder.path() / "test.ini").string();
    if (r.content != nullptr) test::write_bytes(file, r.content);
    char buffer[2048 + 16];
    std::memset(buffer, '#', sizeof buffer);
    const DWORD count = platform::syscalls().GetPrivateProfileStringA(
        r.section, r.key, r.default_text, buffer, r.size, file.c_str());
    const bool wine = r.wine != nullptr && test::runs_under_wine();
    const char* expected = wine ? r.wine : r.expected;
    EXPECT_EQ(count, wine ? std::strlen(r.wine) : r.count);
    EXPECT_STREQ(buffer, expected);
    EXPECT_EQ(buffer[r.size], '#') << "wrote past the buffer";
  }
}

TEST(ProfileFunctions, AZeroByteEndsTheValue) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, std::string("[s]\nk=a\0b\nj=2\n", 14));
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(platform::syscalls().GetPrivateProfileStringA("s", "k", "", buffer, sizeof buffer,
                                                          file.c_str()),
            1u);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(platform::syscalls().GetPrivateProfileStringA("s", "j", "", buffer, sizeof buffer,
                                                          file.c_str()),
            1u);
  EXPECT_STREQ(buffer, "2");
}

using test::profile_value;

TEST(ProfileFunctions, WriteCreatesTheFileAndSectionAndKeepsTheRest) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  auto& sys = platform::syscalls();

  ASSERT_TRUE(sys.WritePrivateProfileStringA("setupparams", "productid", "A1B", file.c_str()));
  EXPECT_EQ(profile_value(file, "setupparams", "productid"), "A1B");

  ASSERT_TRUE(sys.WritePrivateProfileStringA("other", "key", "value", file.c_str()));
  ASSERT_TRUE(sys.WritePrivateProfileStringA("SETUPPARAMS", "PRODUCTID", "C2D", file.c_str()));
  EXPECT_EQ(profile_value(file, "setupparams", "productid"), "C2D");
  EXPECT_EQ(profile_value(file, "other", "key"), "value");

  const std::string bytes = test::file_bytes(file);
  EXPECT_NE(bytes.find("[setupparams]"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("A1B"), std::string::npos) << bytes;
}

TEST(ProfileFunctions, NullValueDeletesTheEntryAndKeepsTheRest) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  auto& sys = platform::syscalls();
  test::write_bytes(file, "[other]\nproductid=O1\n[setupparams]\nproductid=A1B\nkept=1\n");

  ASSERT_TRUE(sys.WritePrivateProfileStringA("setupparams", "productid", nullptr, file.c_str()));
  EXPECT_EQ(profile_value(file, "setupparams", "productid"), "(none)");
  EXPECT_EQ(profile_value(file, "setupparams", "kept"), "1");
  EXPECT_EQ(profile_value(file, "other", "productid"), "O1");
  EXPECT_EQ(test::file_bytes(file).find("A1B"), std::string::npos);

  // Nothing left to delete, and no file at all: success, nothing made.
  EXPECT_TRUE(sys.WritePrivateProfileStringA("setupparams", "productid", nullptr, file.c_str()));
  const std::string missing = (folder.path() / "missing.ini").string();
  EXPECT_TRUE(sys.WritePrivateProfileStringA("setupparams", "productid", nullptr, missing.c_str()));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ProfileFunctions, WriteIntoAMissingFolderFails) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "missing" / "test.ini").string();
  EXPECT_FALSE(platform::syscalls().WritePrivateProfileStringA("s", "k", "v", file.c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

}  // namespace
}  // namespace idmint
