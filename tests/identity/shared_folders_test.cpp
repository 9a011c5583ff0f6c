#include "support/access_probe.h"
#include "identity/folder_bases.h"
#include "identity/shared_folders.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace idmint {
namespace {

std::string plain(const narrow_string& text) {
  return std::string(text.data(), text.size());
}

struct provider {
  const char* name;
  std::string (*call)(bool create);
  std::vector<std::string> folders;
  const char* (*fallback)();
};

const provider providers[] = {
    {"player_nc_folder",
     [](bool c) { return plain(player_nc_folder(c)); },
     {"QuorlanVideo", "TarvexPlayer9", "TarvexNC"},
     temp_folder_base},
    {"product_folder",
     [](bool c) { return plain(product_folder(c)); },
     {"Tarvex"},
     root_folder_base},
    {"persist_folder",
     [](bool c) { return plain(persist_folder(c)); },
     {"Persist"},
     root_folder_base},
};

// The folders on the way from base to the provider's folder, in order.
std::vector<std::string> chain(const std::string& base, const std::vector<std::string>& names) {
  std::vector<std::string> result;
  std::string path = base;
  for (const auto& name : names) {
    path += platform::path_separator;
    path += name;
    result.push_back(path);
  }
  return result;
}

std::string folder_path(const std::string& base, const std::vector<std::string>& names) {
  return chain(base, names).back() + platform::path_separator;
}

// The shell and the file system as far as the providers see them: which
// folders exist, which were created (in order) and what the shell answers.
struct fake_disk {
  static inline bool shell_answers = true;
  static inline std::string shell_text;
  static inline std::vector<BOOL> shell_create;
  static inline std::set<std::string> existing;
  static inline std::vector<std::string> created;

  static BOOL WINAPI shell(HWND, LPSTR path, int csidl, BOOL create) {
    shell_create.push_back(create);
    if (!shell_answers || csidl != CSIDL_COMMON_APPDATA) return FALSE;
    std::memcpy(path, shell_text.data(), std::min<std::size_t>(shell_text.size(), MAX_PATH));
    if (shell_text.size() < MAX_PATH) path[shell_text.size()] = '\0';
    return TRUE;
  }
  static DWORD WINAPI attributes(LPCSTR path) {
    return existing.count(path) != 0 ? FILE_ATTRIBUTE_DIRECTORY : INVALID_FILE_ATTRIBUTES;
  }
  static BOOL WINAPI make_folder(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    created.push_back(path);
    existing.insert(path);
    return TRUE;
  }
};

class SharedFolders : public ::testing::Test {
 protected:
  void TearDown() override { platform::restore_syscalls(); }

  // The shell answers `base`; the folders are real.
  void use_real_folders(const std::string& base) {
    fake_disk::shell_answers = true;
    fake_disk::shell_text = base;
    fake_disk::shell_create.clear();
    platform::syscalls().SHGetSpecialFolderPathA = fake_disk::shell;
  }

  // The shell answers `base` (or fails when null); the folders are recorded.
  void use_fake_disk(const char* base, std::set<std::string> existing) {
    use_real_folders(base != nullptr ? base : "");
    fake_disk::shell_answers = base != nullptr;
    fake_disk::existing = std::move(existing);
    fake_disk::created.clear();
    auto& sys = platform::syscalls();
    sys.GetFileAttributesA = fake_disk::attributes;
    sys.CreateDirectoryA = fake_disk::make_folder;
  }
};

TEST_F(SharedFolders, CreatesTheMissingFoldersBelowAnExistingBaseWithoutGrant) {
  for (const auto& row : providers) {
    SCOPED_TRACE(row.name);
    test::temp_folder base;
    use_real_folders(base.text());
    test::grant_counter grants;
    EXPECT_EQ(row.call(true), folder_path(base.text(), row.folders));
    for (const auto& folder : chain(base.text(), row.folders)) {
      EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    EXPECT_EQ(grants.count(), 0);
    EXPECT_EQ(row.call(true), folder_path(base.text(), row.folders)) << "second call";
    EXPECT_EQ(fake_disk::shell_create, (std::vector<BOOL>{TRUE, TRUE}));
  }
}

TEST_F(SharedFolders, CreateFalseCreatesNothingAndStillReturnsThePath) {
  for (const auto& row : providers) {
    SCOPED_TRACE(row.name);
    test::temp_folder base;
    use_real_folders(base.text());
    EXPECT_EQ(row.call(false), folder_path(base.text(), row.folders));
    EXPECT_TRUE(std::filesystem::is_empty(base.path()));
  }
}

TEST_F(SharedFolders, FailedShellQueryFallsBackAndGrantsOnlyABaseItCreated) {
  for (const auto& row : providers) {
    for (const bool base_exists : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (base_exists ? ", base exists" : ", base missing"));
      const std::string base = row.fallback();
      use_fake_disk(nullptr, base_exists ? std::set<std::string>{base} : std::set<std::string>{});
      test::grant_counter grants;
      EXPECT_EQ(row.call(true), folder_path(base, row.folders));
      std::vector<std::string> expected = chain(base, row.folders);
      if (!base_exists) expected.insert(expected.begin(), base);
      EXPECT_EQ(fake_disk::created, expected);
      EXPECT_EQ(grants.count(), base_exists ? 0 : 1);
    }
  }
}

TEST_F(SharedFolders, FailedShellQueryWithCreateFalseCreatesNothing) {
  for (const auto& row : providers) {
    SCOPED_TRACE(row.name);
    use_fake_disk(nullptr, {});
    test::grant_counter grants;
    EXPECT_EQ(row.call(false), folder_path(row.fallback(), row.folders));
    EXPECT_TRUE(fake_disk::created.empty());
    EXPECT_EQ(grants.count(), 0);
  }
}

TEST_F(SharedFolders, ExistingFoldersAreNotCreatedAgain) {
  for (const auto& row : providers) {
    SCOPED_TRACE(row.name);
    const std::string base = "base";
    std::set<std::string> existing{base};
    for (const auto& folder : chain(base, row.folders)) existing.insert(folder);
    use_fake_disk(base.c_str(), existing);
    EXPECT_EQ(row.call(true), folder_path(base, row.folders));
    EXPECT_TRUE(fake_disk::created.empty());
  }
}

// persist_folder adds 9 characters to the base ("\Persist\"); the buffer
// holds 259 and the zero. A path that does not fit is never cut: the result
// is empty and nothing beyond the buffer is created.
TEST_F(SharedFolders, PathsThatDoNotFitTheBufferGiveAnEmptyResult) {
  struct row {
    std::size_t base_length;
    bool fits;
    std::size_t folders_created;
  };
  const row rows[] = {
      {200, true, 1}, {250, true, 1}, {251, false, 1}, {252, false, 0}, {259, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("base length " + std::to_string(r.base_length));
    const std::string base(r.base_length, 'b');
    use_fake_disk(base.c_str(), {base});
    const std::string result = plain(persist_folder(true));
    EXPECT_EQ(result, r.fits ? folder_path(base, {"Persist"}) : std::string());
    EXPECT_EQ(fake_disk::created.size(), r.folders_created);
  }
}

TEST_F(SharedFolders, ShellAnswerWithoutRoomForItsZeroGivesAnEmptyResult) {
  const std::string base(MAX_PATH, 'b');
  use_fake_disk(base.c_str(), {});
  test::grant_counter grants;
  EXPECT_EQ(plain(persist_folder(true)), "");
  EXPECT_EQ(plain(player_media_folder()), "");
  EXPECT_TRUE(fake_disk::created.empty());
  EXPECT_EQ(grants.count(), 0);
}

TEST_F(SharedFolders, MediaFolderAsksTheShellNotToCreateAndCreatesNothing) {
  const std::vector<std::string> media{"QuorlanVideo", "TarvexPlayer9", "TarvexMediaQL9"};
  use_fake_disk("base", {});
  EXPECT_EQ(plain(player_media_folder()), folder_path("base", media));
  EXPECT_EQ(fake_disk::shell_create, std::vector<BOOL>{FALSE});
  EXPECT_TRUE(fake_disk::created.empty());

  use_fake_disk(nullptr, {});
  EXPECT_EQ(plain(player_media_folder()), folder_path(root_folder_base(), media));
  EXPECT_TRUE(fake_disk::created.empty());
}

}  // namespace
}  // namespace idmint
