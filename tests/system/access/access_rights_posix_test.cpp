// grant_users_access on real POSIX access lists.
#include "system/access/access_rights.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"
#include "support/syscall_override.h"

#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace idmint {
namespace {

// The list's entries as sorted "tag:qualifier:perms" texts, names resolved.
std::vector<std::string> entries_of(acl_t list) {
  std::vector<std::string> entries;
  if (list == nullptr) return entries;
  char* text = acl_to_any_text(list, nullptr, ',', TEXT_ABBREVIATE);
  std::stringstream in(text != nullptr ? text : "");
  acl_free(text);
  for (std::string entry; std::getline(in, entry, ',');) entries.push_back(entry);
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> entries_of(const std::string& path, acl_type_t type) {
  acl_t list = acl_get_file(path.c_str(), type);
  std::vector<std::string> entries = entries_of(list);
  if (list != nullptr) acl_free(list);
  return entries;
}

std::vector<std::string> entries_of(const char* text) {
  if (*text == '\0') return {};
  acl_t list = acl_from_text(text);
  std::vector<std::string> entries = entries_of(list);
  if (list != nullptr) acl_free(list);
  return entries;
}

void set_list(const std::string& path, acl_type_t type, const char* text) {
  acl_t list = acl_from_text(text);
  ASSERT_NE(list, nullptr) << text;
  ASSERT_EQ(acl_set_file(path.c_str(), type, list), 0) << text;
  acl_free(list);
}

struct grant_row {
  const char* name;
  const char* access_before;
  const char* default_before;  // "" for none
  const char* access_after;
  const char* default_after;
};

// Other entries stay, earlier users entries are replaced, the mask is
// recomputed; an empty default list starts from the access list's base.
const grant_row grant_rows[] = {
    {"plain folder", "u::rwx,g::r-x,o::r-x", "", "u::rwx,g::r-x,g:users:rwx,m::rwx,o::r-x",
     "u::rwx,g::r-x,g:users:rwx,m::rwx,o::r-x"},
    {"earlier users entries and others", "u::rwx,u:nobody:r--,g::r-x,g:users:r--,m::r-x,o::---",
     "u::rwx,g::r-x,g:users:---,g:daemon:r-x,m::r-x,o::---",
     "u::rwx,u:nobody:r--,g::r-x,g:users:rwx,m::rwx,o::---",
     "u::rwx,g::r-x,g:users:rwx,g:daemon:r-x,m::rwx,o::---"},
    {"already open", "u::rwx,g::---,g:users:rwx,m::rwx,o::---",
     "u::rwx,g::---,g:users:rwx,m::rwx,o::---", "u::rwx,g::---,g:users:rwx,m::rwx,o::---",
     "u::rwx,g::---,g:users:rwx,m::rwx,o::---"},
};

TEST(GrantUsersAccessPosix, RewritesTheAccessAndDefaultListsOfAFolder) {
  for (const auto& r : grant_rows) {
    SCOPED_TRACE(r.name);
    test::temp_folder folder;
    const std::string path = (folder.path() / "shared").string();
    std::filesystem::create_directory(path);
    set_list(path, ACL_TYPE_ACCESS, r.access_before);
    if (*r.default_before != '\0') set_list(path, ACL_TYPE_DEFAULT, r.default_before);

    EXPECT_TRUE(grant_users_access(path.c_str()));
    EXPECT_EQ(entries_of(path, ACL_TYPE_ACCESS), entries_of(r.access_after));
    EXPECT_EQ(entries_of(path, ACL_TYPE_DEFAULT), entries_of(r.default_after));
  }
}

TEST(GrantUsersAccessPosix, WhatIsCreatedLaterInheritsTheEntry) {
  test::temp_folder folder;
  const std::string path = (folder.path() / "shared").string();
  std::filesystem::create_directory(path);
  ASSERT_TRUE(grant_users_access(path.c_str()));
  const std::string sub = path + "/sub";
  const std::string file = path + "/file";
  std::filesystem::create_directory(sub);
  std::ofstream(file) << "x";
  for (const auto& made : {sub, file}) {
    const auto entries = entries_of(made, ACL_TYPE_ACCESS);
    EXPECT_NE(std::find_if(entries.begin(), entries.end(),
                           [](const std::string& e) { return e.rfind("g:users:", 0) == 0; }),
              entries.end())
        << made;
  }
}

TEST(GrantUsersAccessPosix, AFileGetsTheEntryInItsAccessListOnly) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "file").string();
  std::ofstream(file) << "x";
  set_list(file, ACL_TYPE_ACCESS, "u::rw-,g::r--,o::r--");
  EXPECT_TRUE(grant_users_access(file.c_str()));
  EXPECT_EQ(entries_of(file, ACL_TYPE_ACCESS),
            entries_of("u::rw-,g::r--,g:users:rwx,m::rwx,o::r--"));
}

int failing_write(const char*, void*, void*) {
  return EIO;
}
int failing_read(const char*, void**, void**) {
  return EIO;
}

TEST(GrantUsersAccessPosix, FailuresLeaveTheListsAsTheyWere) {
  struct row {
    const char* name;
    bool fail_read;
  };
  for (const row r : {row{"read fails", true}, row{"write fails", false}}) {
    SCOPED_TRACE(r.name);
    test::temp_folder folder;
    const std::string path = (folder.path() / "shared").string();
    std::filesystem::create_directory(path);
    const auto access = entries_of(path, ACL_TYPE_ACCESS);
    auto& sys = platform::syscalls();
    if (r.fail_read) {
      sys.read_access_lists = failing_read;
    } else {
      sys.write_access_lists = failing_write;
    }
    EXPECT_FALSE(grant_users_access(path.c_str()));
    platform::restore_syscalls();
    EXPECT_EQ(entries_of(path, ACL_TYPE_ACCESS), access);
    EXPECT_TRUE(entries_of(path, ACL_TYPE_DEFAULT).empty());
  }
}

// The access list refused after the default list was set: the default list
// is put back as it was, absent or not.
TEST(GrantUsersAccessPosix, AnAccessListRefusedPutsTheOldDefaultListBack) {
  const char* const befores[] = {"", "u::rwx,g::r-x,g:daemon:r-x,m::r-x,o::---"};
  for (const char* before : befores) {
    SCOPED_TRACE(before);
    test::temp_folder folder;
    const std::string path = (folder.path() / "shared").string();
    std::filesystem::create_directory(path);
    if (*before != '\0') set_list(path, ACL_TYPE_DEFAULT, before);
    const auto access = entries_of(path, ACL_TYPE_ACCESS);
    // A named entry without a mask: the kernel refuses it as an access list.
    acl_t refused = acl_from_text("u::rwx,g::r-x,g:users:rwx,o::r-x");
    acl_t inherited = acl_from_text("u::rwx,g::r-x,g:users:rwx,m::rwx,o::r-x");
    ASSERT_NE(refused, nullptr);
    ASSERT_NE(inherited, nullptr);
    EXPECT_NE(platform::syscalls().write_access_lists(path.c_str(), refused, inherited), 0);
    acl_free(refused);
    acl_free(inherited);
    EXPECT_EQ(entries_of(path, ACL_TYPE_ACCESS), access);
    EXPECT_EQ(entries_of(path, ACL_TYPE_DEFAULT), entries_of(before));
  }
}

TEST(GrantUsersAccessPosix, WidePathIsTakenAsUtf8) {
  test::temp_folder folder;
  const std::string path = folder.text() + "/\xC3\xA9t\xC3\xA9";  // "été"
  std::filesystem::create_directory(path);
  const wide_char wide_name[] = {u'/', 0x00E9, u't', 0x00E9, 0};
  wide_string wide;
  for (char c : folder.text()) wide += static_cast<wide_char>(c);
  wide += wide_name;
  EXPECT_TRUE(grant_users_access(wide.c_str()));
  const wide_char unpaired[] = {u'/', 0xD800, 0};
  wide_string bad;
  for (char c : folder.text()) bad += static_cast<wide_char>(c);
  bad += unpaired;
  EXPECT_FALSE(grant_users_access(bad.c_str()));
}

TEST(OpenSecurityDescriptorPosix, FolderCreatedWithItHoldsTheUsersEntry) {
  test::temp_folder folder;
  const std::string path = (folder.path() / "open").string();
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes;
  init_security_attributes(&attributes, &descriptor);
  init_open_security_descriptor(&descriptor);
  ASSERT_TRUE(platform::syscalls().CreateDirectoryA(path.c_str(), &attributes));
  const auto open = entries_of("u::rwx,g::r-x,g:users:rwx,m::rwx,o::r-x");
  EXPECT_EQ(entries_of(path, ACL_TYPE_ACCESS), open);
  EXPECT_EQ(entries_of(path, ACL_TYPE_DEFAULT), open);
}

TEST(OpenSecurityDescriptorPosix, FolderThatCannotBeOpenedIsNotLeftBehind) {
  test::temp_folder folder;
  const std::string path = (folder.path() / "open").string();
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes;
  init_security_attributes(&attributes,
                           init_open_security_descriptor(&descriptor) ? &descriptor : nullptr);
  test::scoped_syscall fail(&platform::syscall_table::write_access_lists, failing_write);
  EXPECT_FALSE(platform::syscalls().CreateDirectoryA(path.c_str(), &attributes));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace idmint
