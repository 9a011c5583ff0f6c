// The shared data folder with two accounts: the machine folder as
// installation makes it, links, a FIFO and folders planted by a second
// account (uid 65534 in the users group), and the rights each account ends
// up with, on the real file system.
#include "system/access/access_rights.h"
#include "support/file_bytes.h"
#include "identity/folder_bases.h"
#include "identity/product_code.h"
#include "support/deadline.h"
#include "support/second_identity_posix.h"
#include "support/temp_folder.h"

#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace idmint {
namespace {

namespace fs = std::filesystem;

bool is_code(const std::string& code) {
  if (code.size() != 3 || code == "KLM") return false;
  for (char c : code) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

struct stat status_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// What the users group may really do with `path`: its entry as the mask
// leaves it, as getfacl's "effective" column shows it.
std::string users_effective_rights(const std::string& path) {
  acl_t list = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (list == nullptr) return "no list";
  acl_permset_t users = nullptr, mask = nullptr;
  acl_entry_t entry = nullptr;
  for (int more = acl_get_entry(list, ACL_FIRST_ENTRY, &entry); more == 1;
       more = acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_get_tag_type(entry, &tag);
    if (tag == ACL_MASK) acl_get_permset(entry, &mask);
    if (tag == ACL_GROUP) {
      void* qualifier = acl_get_qualifier(entry);
      if (*static_cast<gid_t*>(qualifier) == 100) acl_get_permset(entry, &users);
      acl_free(qualifier);
    }
  }
  std::string rights = "---";
  if (users != nullptr) {
    const acl_perm_t perms[] = {ACL_READ, ACL_WRITE, ACL_EXECUTE};
    for (int i = 0; i < 3; ++i) {
      const bool granted = acl_get_perm(users, perms[i]) == 1 &&
                           (mask == nullptr || acl_get_perm(mask, perms[i]) == 1);
      if (granted) rights[i] = "rwx"[i];
    }
  }
  acl_free(list);
  return rights;
}

class SharedDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::can_switch_account()) GTEST_SKIP() << "needs root and setpriv";
    data = test::install_data_folder(root.text());
    ASSERT_FALSE(data.empty()) << "systemd-tmpfiles could not make the folder";
    persist = data + "/Persist";
    ini = persist + "/pidstore9.ini";
    ::setenv("IDMINT_DATA_DIR", data.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("IDMINT_DATA_DIR"); }

  // A shell command run as the second account.
  void as_other(const std::string& command) {
    const test::child_result run = test::run_as_other_account({"sh", "-c", command});
    ASSERT_TRUE(run.finished && run.status == 0) << command;
  }
  std::string compose_here() {
    const narrow_string code = read_product_code();
    return std::string(code.data(), code.size());
  }

  test::temp_folder root{"idmint-shared"};
  std::string data, persist, ini;
  test::deadline limit_{60};
};

TEST_F(SharedDataFolder, InstallationMakesAFolderEveryAccountSharesWhoeverComposesFirst) {
  const struct stat folder = status_of(data);
  EXPECT_EQ(folder.st_uid, 0u);
  EXPECT_EQ(folder.st_gid, 100u);
  EXPECT_EQ(folder.st_mode & 07777, 02775u);
  EXPECT_EQ(users_effective_rights(data), "rwx");

  const std::string first = test::code_composed_by_child(data, true);
  EXPECT_TRUE(is_code(first)) << "the other account could not store a code: " << first;
  EXPECT_EQ(status_of(ini).st_uid, 65534u);
  EXPECT_EQ(compose_here(), first) << "root reads another code";
  EXPECT_EQ(test::code_composed_by_child(data, true), first);
  EXPECT_EQ(users_effective_rights(persist), "rwx");
  EXPECT_EQ(users_effective_rights(ini), "rw-");
}

TEST_F(SharedDataFolder, WhatRootCreatesStaysWritableForTheUsersGroup) {
  const std::string code = compose_here();
  ASSERT_TRUE(is_code(code));
  EXPECT_EQ(users_effective_rights(persist), "rwx");
  EXPECT_EQ(users_effective_rights(ini), "rw-");
  // The placeholder stored makes the next composition write a new code.
  test::write_bytes(ini, "[setupparams]\nproductid=KLM\n");
  const std::string other = test::code_composed_by_child(data, true);
  EXPECT_TRUE(is_code(other)) << other;
  EXPECT_EQ(compose_here(), other);
}

TEST_F(SharedDataFolder, APlantedLinkToASecretIsNeitherReadNorCopied) {
  const std::string secret = root.text() + "/secret";
  test::write_bytes(secret, "[setupparams]\nproductid=S3C\npassword=hunter2\n");
  ::chmod(secret.c_str(), 0640);
  as_other("mkdir " + persist + " && ln -s " + secret + " " + ini);

  const std::string code = compose_here();
  EXPECT_TRUE(is_code(code)) << code;
  EXPECT_EQ(test::file_bytes(secret), "[setupparams]\nproductid=S3C\npassword=hunter2\n");
  EXPECT_EQ(status_of(secret).st_mode & 07777, 0640u);
  const struct stat written = status_of(ini);
  EXPECT_TRUE(S_ISREG(written.st_mode)) << "the link is still there";
  EXPECT_EQ(written.st_mode & 0777, 0664u);
  EXPECT_EQ(test::file_bytes(ini).find("hunter2"), std::string::npos);
  EXPECT_EQ(test::file_bytes(ini), "[setupparams]\nproductid=" + code + "\n");
}

TEST_F(SharedDataFolder, APersistFolderSwappedForALinkIsNotUsed) {
  as_other("mkdir " + data + "/mine && ln -s mine " + persist);
  EXPECT_EQ(compose_here(), "KLM");
  EXPECT_TRUE(fs::is_empty(data + "/mine")) << "wrote into the planter's folder";
  EXPECT_TRUE(fs::is_symlink(persist));
}

TEST_F(SharedDataFolder, AFifoInPlaceOfTheFileDoesNotBlockAComposition) {
  as_other("mkdir " + persist + " && mkfifo " + ini);
  const std::string code = test::code_composed_by_child(data, false);
  EXPECT_TRUE(is_code(code)) << "blocked or failed: " << code;
  EXPECT_TRUE(S_ISREG(status_of(ini).st_mode));
  EXPECT_EQ(compose_here(), code);
}

TEST_F(SharedDataFolder, AHardLinkIsNotReadAsTheFile) {
  const std::string secret = root.text() + "/secret";
  test::write_bytes(secret, "[setupparams]\nproductid=S3C\n");
  fs::create_directory(persist);
  fs::create_hard_link(secret, ini);
  const std::string code = compose_here();
  EXPECT_TRUE(is_code(code)) << code;
  EXPECT_EQ(test::file_bytes(secret), "[setupparams]\nproductid=S3C\n");
}

TEST_F(SharedDataFolder, AccessIsNeverGrantedThroughAPlantedLink) {
  const std::string closed = root.text() + "/closed";
  fs::create_directory(closed);
  ::chmod(closed.c_str(), 0700);
  as_other("ln -s " + closed + " " + data + "/link");
  EXPECT_FALSE(grant_users_access((data + "/link").c_str()));
  EXPECT_EQ(users_effective_rights(closed), "---");
  EXPECT_EQ(status_of(closed).st_mode & 07777, 0700u);
}

// The fallback base of a machine without its data folder: /var/tmp, where
// every account can make folders, links and, in a sticky folder open to
// all, its own INI file.
TEST_F(SharedDataFolder, AFallbackFolderThatAnotherAccountHoldsIsRefused) {
  const std::string sticky = root.text() + "/tmp";
  fs::create_directory(sticky);
  ::chmod(sticky.c_str(), 01777);
  const std::string open_folder = root.text() + "/open";
  fs::create_directory(open_folder);
  ::chmod(open_folder.c_str(), 0777);
  fs::create_directory(sticky + "/ours");
  fs::create_directory(open_folder + "/ours");
  for (const char* name : {"/shared", "/shared_planted", "/group"}) {
    fs::create_directory(sticky + name);
    ::chmod((sticky + name).c_str(), std::string(name) == "/group" ? 0775 : 01777);
  }
  test::write_bytes(sticky + "/shared/pidstore9.ini", "[setupparams]\nproductid=R00\n");
  test::write_bytes(sticky + "/ours/pidstore9.ini", "[setupparams]\nproductid=R00\n");
  as_other("mkdir " + sticky + "/theirs " + sticky + "/real && ln -s real " + sticky +
           "/link && ln -s ours " + sticky + "/their_link_to_ours && printf '[setupparams]\\n" +
           "productid=T00\\n' > " + sticky + "/shared_planted/pidstore9.ini");

  struct row {
    std::string path;
    bool usable;
  };
  const row rows[] = {
      {sticky + "/ours", true},
      {sticky + "/missing", true},
      {sticky + "/theirs", false},
      {sticky + "/link", false},
      {sticky + "/their_link_to_ours", false},
      {open_folder + "/ours", false},
      {sticky + "/shared", true},
      {sticky + "/shared_planted", false},
      {sticky + "/group", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(fallback_folder_usable(r.path.c_str()), r.usable) << r.path;
  }
}

}  // namespace
}  // namespace idmint
