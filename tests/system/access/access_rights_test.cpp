#include "support/access_probe.h"
#include "system/access/access_rights.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace idmint {
namespace {

wide_string widen(const std::string& ascii) {
  wide_string wide;
  for (char c : ascii) wide += static_cast<wide_char>(c);
  return wide;
}

TEST(GrantUsersAccess, RealFolderIsRewrittenInBothForms) {
  test::temp_folder folder;
  const std::string path = (folder.path() / "shared").string();
  std::filesystem::create_directory(path);
  EXPECT_TRUE(grant_users_access(path.c_str()));
  EXPECT_TRUE(grant_users_access(widen(path).c_str()));
}

TEST(GrantUsersAccess, MissingPathIsRefusedInBothForms) {
  test::temp_folder folder;
  const std::string path = (folder.path() / "missing").string();
  EXPECT_FALSE(grant_users_access(path.c_str()));
  EXPECT_FALSE(grant_users_access(widen(path).c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GrantUsersAccess, GroupThatDoesNotResolveEndsTheAttempt) {
  test::temp_folder folder;
  const std::string path = (folder.path() / "shared").string();
  std::filesystem::create_directory(path);
  test::grant_counter failing_lookup;
  EXPECT_FALSE(grant_users_access(path.c_str()));
  EXPECT_FALSE(grant_users_access(widen(path).c_str()));
  EXPECT_EQ(failing_lookup.count(), 2);
}

TEST(SecurityAttributes, HoldTheDescriptorAndANonInheritableHandle) {
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes;
  EXPECT_EQ(init_open_security_descriptor(&descriptor), &descriptor);
  EXPECT_EQ(init_security_attributes(&attributes, &descriptor), &attributes);
  EXPECT_EQ(attributes.nLength, sizeof(SECURITY_ATTRIBUTES));
  EXPECT_EQ(attributes.lpSecurityDescriptor, &descriptor);
  EXPECT_EQ(attributes.bInheritHandle, FALSE);

  test::temp_folder folder;
  const std::string path = (folder.path() / "open").string();
  EXPECT_TRUE(platform::syscalls().CreateDirectoryA(path.c_str(), &attributes));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace idmint
