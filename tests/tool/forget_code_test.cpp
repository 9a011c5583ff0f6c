// --forget-code: the stored code removed with the real profile functions,
// nothing else of the file; the same cases on both targets.
#include "forget_code.h"
#include "support/file_bytes.h"
#include "identity/product_code.h"
#include "support/profile_value.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace idmint {
namespace {

using test::profile_value;

TEST(RemoveProductCode, TakesEveryProductidEntryAndNothingElse) {
  struct row {
    const char* name;
    const char* content;  // nullptr: no file
    int count;
    const char* removed;
  };
  const row rows[] = {
      {"a code", "[setupparams]\nproductid=HZS\nkept=1\n[other]\nproductid=O1\n", 1, "HZS"},
      {"two entries, the first read", "[setupparams]\nproductid=A1B\nproductid=C2D\nkept=1\n", 2,
       "A1B"},
      {"an empty value", "[setupparams]\nproductid=\nkept=1\n", 1, ""},
      {"none stored", "[setupparams]\nkept=1\n", 0, ""},
      {"no file", nullptr, 0, ""},
  };
  for (const auto& r : rows) {
    test::temp_folder folder;
    const std::string file = (folder.path() / "pidstore9.ini").string();
    if (r.content != nullptr) test::write_bytes(file, r.content);
    narrow_string removed("x");
    EXPECT_EQ(remove_product_code(narrow_string(file.c_str()), removed), r.count) << r.name;
    EXPECT_STREQ(removed.c_str(), r.removed) << r.name;
    EXPECT_EQ(profile_value(file, "setupparams", "productid"), "(none)") << r.name;
    if (r.content == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(file)) << r.name;
      continue;
    }
    EXPECT_EQ(profile_value(file, "setupparams", "kept"), "1") << r.name;
    if (std::strstr(r.content, "[other]") != nullptr) {
      EXPECT_EQ(profile_value(file, "other", "productid"), "O1") << r.name;
    }
  }
}

BOOL WINAPI failing_write(LPCSTR, LPCSTR, LPCSTR, LPCSTR) {
  return FALSE;
}

TEST(RemoveProductCode, AFileThatCannotBeRewrittenIsReported) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "pidstore9.ini").string();
  test::write_bytes(file, "[setupparams]\nproductid=HZS\n");
  platform::syscalls().WritePrivateProfileStringA = failing_write;
  narrow_string removed;
  EXPECT_EQ(remove_product_code(narrow_string(file.c_str()), removed), -1);
  platform::restore_syscalls();
  EXPECT_EQ(profile_value(file, "setupparams", "productid"), "HZS");
}

// The whole step as the tool takes it, in a data folder of the test's own:
// the code goes, the next composition draws a new one and stores it.
struct data_folder {
  static inline std::string path;
  static BOOL WINAPI query(HWND, LPSTR out, int, BOOL) {
    std::memcpy(out, path.c_str(), path.size() + 1);
    return TRUE;
  }
};

TEST(ForgetCode, RemovesTheStoredCodeSoTheNextRunDrawsItsOwn) {
  std::string why;
  if (!cli::may_forget_code(why)) GTEST_SKIP() << why;
  test::temp_folder data;
  data_folder::path = data.text();
  platform::syscalls().SHGetSpecialFolderPathA = data_folder::query;

  cli::forget_outcome outcome = cli::forget_code();
  EXPECT_EQ(outcome.result, cli::forget_result::nothing_stored) << outcome.message;
  EXPECT_FALSE(std::filesystem::exists(data.path() / "Persist")) << "created a folder";

  const std::string code = read_product_code().c_str();
  outcome = cli::forget_code();
  EXPECT_EQ(outcome.result, cli::forget_result::removed) << outcome.message;
  EXPECT_EQ(outcome.code, code);
  EXPECT_NE(outcome.message.find(code), std::string::npos) << outcome.message;
  EXPECT_EQ(stored_product_code(product_code_file(false)), narrow_string("KLM"));

  const std::string next = read_product_code().c_str();
  EXPECT_EQ(next.size(), 3u);
  EXPECT_NE(next, "KLM");
  EXPECT_EQ(stored_product_code(product_code_file(false)).c_str(), next);
  platform::restore_syscalls();
}

}  // namespace
}  // namespace idmint
