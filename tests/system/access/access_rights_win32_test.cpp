// grant_users_access's list arithmetic on the real Windows security API.
//
// The file's stored descriptor comes through the seam: Wine keeps no access
// list of a file (it maps one onto the Unix mode), so the old descriptor is
// built here with the system's calls and the one written is captured and
// read back with them.
#include "system/access/access_rights.h"
#include "platform/syscalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idmint {
namespace {

enum class who { users, everyone, system };

struct entry {
  BYTE type;  // ACCESS_ALLOWED_ACE_TYPE or ACCESS_DENIED_ACE_TYPE
  BYTE flags;
  DWORD mask;
  who account;
  bool operator==(const entry& other) const {
    return type == other.type && flags == other.flags && mask == other.mask &&
           account == other.account;
  }
};

std::vector<BYTE> sid_of(who account) {
  const WELL_KNOWN_SID_TYPE type = account == who::users      ? WinBuiltinUsersSid
                                   : account == who::everyone ? WinWorldSid
                                                              : WinLocalSystemSid;
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
  return sid;
}

std::vector<entry> entries_of(PACL list) {
  std::vector<entry> entries;
  if (list == nullptr) return entries;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* raw = nullptr;
    EXPECT_TRUE(GetAce(list, i, &raw));
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    entry e{ace->Header.AceType, ace->Header.AceFlags, ace->Mask, who::system};
    for (who account : {who::users, who::everyone, who::system}) {
      if (EqualSid(&ace->SidStart, sid_of(account).data())) e.account = account;
    }
    entries.push_back(e);
  }
  return entries;
}

// The file's stored descriptor, and what the module writes back.
struct fake_store {
  static inline std::vector<BYTE> stored;
  static inline bool written = false;
  static inline bool write_succeeds = true;
  static inline std::vector<BYTE> written_list;
  static inline bool written_list_present = false;
  static inline SECURITY_DESCRIPTOR_CONTROL written_control = 0;
  static inline int narrow_calls = 0, wide_calls = 0;

  static BOOL read(PSECURITY_DESCRIPTOR descriptor, DWORD size, LPDWORD needed) {
    *needed = static_cast<DWORD>(stored.size());
    if (descriptor == nullptr || size < stored.size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::copy(stored.begin(), stored.end(), static_cast<BYTE*>(descriptor));
    return TRUE;
  }
  static BOOL write(PSECURITY_DESCRIPTOR descriptor) {
    written = true;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    EXPECT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
    written_list_present = present && list != nullptr;
    if (written_list_present) {
      written_list.assign(reinterpret_cast<BYTE*>(list),
                          reinterpret_cast<BYTE*>(list) + list->AclSize);
    }
    DWORD revision = 0;
    EXPECT_TRUE(GetSecurityDescriptorControl(descriptor, &written_control, &revision));
    return write_succeeds;
  }
  static BOOL WINAPI get_a(LPCSTR, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR d, DWORD s,
                           LPDWORD n) {
    ++narrow_calls;
    EXPECT_EQ(what, static_cast<SECURITY_INFORMATION>(DACL_SECURITY_INFORMATION));
    return read(d, s, n);
  }
  static BOOL WINAPI get_w(LPCWSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR d, DWORD s,
                           LPDWORD n) {
    ++wide_calls;
    return read(d, s, n);
  }
  static BOOL WINAPI set_a(LPCSTR, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR d) {
    EXPECT_EQ(what, static_cast<SECURITY_INFORMATION>(DACL_SECURITY_INFORMATION));
    return write(d);
  }
  static BOOL WINAPI set_w(LPCWSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR d) {
    return write(d);
  }
};

enum class old_list { entries, empty, absent, null };

// A self-relative descriptor as GetFileSecurity gives it.
std::vector<BYTE> make_descriptor(old_list kind, const std::vector<entry>& entries,
                                  SECURITY_DESCRIPTOR_CONTROL control) {
  alignas(DWORD) BYTE list_bytes[1024];
  auto* list = reinterpret_cast<PACL>(list_bytes);
  EXPECT_TRUE(InitializeAcl(list, sizeof list_bytes, ACL_REVISION));
  for (const auto& e : entries) {
    auto sid = sid_of(e.account);
    const BOOL added = e.type == ACCESS_ALLOWED_ACE_TYPE
                           ? AddAccessAllowedAceEx(list, ACL_REVISION, e.flags, e.mask, sid.data())
                           : AddAccessDeniedAceEx(list, ACL_REVISION, e.flags, e.mask, sid.data());
    EXPECT_TRUE(added);
  }
  SECURITY_DESCRIPTOR absolute;
  EXPECT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION));
  if (kind != old_list::absent) {
    EXPECT_TRUE(
        SetSecurityDescriptorDacl(&absolute, TRUE, kind == old_list::null ? nullptr : list, FALSE));
  }
  if (control != 0) {
    EXPECT_TRUE(SetSecurityDescriptorControl(&absolute, control, control));
  }
  DWORD size = 0;
  MakeSelfRelativeSD(&absolute, nullptr, &size);
  std::vector<BYTE> relative(size);
  EXPECT_TRUE(MakeSelfRelativeSD(&absolute, relative.data(), &size));
  return relative;
}

class GrantUsersAccessWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_store::written = false;
    fake_store::write_succeeds = true;
    fake_store::written_list.clear();
    fake_store::narrow_calls = fake_store::wide_calls = 0;
    auto& sys = platform::syscalls();
    sys.GetFileSecurityA = fake_store::get_a;
    sys.GetFileSecurityW = fake_store::get_w;
    sys.SetFileSecurityA = fake_store::set_a;
    sys.SetFileSecurityW = fake_store::set_w;
  }
  void TearDown() override { platform::restore_syscalls(); }

  std::vector<entry> written_entries() {
    EXPECT_TRUE(fake_store::written_list_present);
    return entries_of(reinterpret_cast<PACL>(fake_store::written_list.data()));
  }
};

constexpr BYTE allow = ACCESS_ALLOWED_ACE_TYPE;
constexpr BYTE deny = ACCESS_DENIED_ACE_TYPE;
constexpr BYTE inherits = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
constexpr BYTE inherited = INHERITED_ACE | inherits;
const entry new_users_entry{allow, inherits, GENERIC_ALL, who::users};

TEST_F(GrantUsersAccessWin32, NewListReplacesExplicitUsersEntriesAndKeepsTheOrder) {
  struct row {
    const char* name;
    old_list kind;
    std::vector<entry> before;
    std::vector<entry> after;
  };
  const row rows[] = {
      {"explicit users, other, inherited users",
       old_list::entries,
       {{deny, 0, FILE_WRITE_DATA, who::users},
        {allow, inherits, FILE_GENERIC_READ, who::everyone},
        {allow, 0, FILE_GENERIC_READ, who::users},
        {allow, inherited, FILE_GENERIC_READ, who::users},
        {allow, inherited, FILE_ALL_ACCESS, who::system}},
       {{allow, inherits, FILE_GENERIC_READ, who::everyone},
        new_users_entry,
        {allow, inherited, FILE_GENERIC_READ, who::users},
        {allow, inherited, FILE_ALL_ACCESS, who::system}}},
      {"only inherited entries",
       old_list::entries,
       {{allow, inherited, FILE_GENERIC_READ, who::everyone}},
       {new_users_entry, {allow, inherited, FILE_GENERIC_READ, who::everyone}}},
      {"explicit users entry after the first inherited one stays",
       old_list::entries,
       {{allow, inherited, FILE_GENERIC_READ, who::everyone},
        {deny, 0, FILE_WRITE_DATA, who::users}},
       {new_users_entry,
        {allow, inherited, FILE_GENERIC_READ, who::everyone},
        {deny, 0, FILE_WRITE_DATA, who::users}}},
      {"empty list", old_list::empty, {}, {new_users_entry}},
      {"no list", old_list::absent, {}, {new_users_entry}},
      {"null list", old_list::null, {}, {new_users_entry}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fake_store::stored = make_descriptor(r.kind, r.before, 0);
    EXPECT_TRUE(grant_users_access("c:\\shared"));
    EXPECT_TRUE(written_entries() == r.after);
  }
}

TEST_F(GrantUsersAccessWin32, InheritanceStateOfTheDescriptorIsKept) {
  struct row {
    SECURITY_DESCRIPTOR_CONTROL before;
    SECURITY_DESCRIPTOR_CONTROL after;
  };
  const SECURITY_DESCRIPTOR_CONTROL bits =
      SE_DACL_AUTO_INHERITED | SE_DACL_AUTO_INHERIT_REQ | SE_DACL_PROTECTED;
  const row rows[] = {
      {0, 0},
      {SE_DACL_AUTO_INHERITED, SE_DACL_AUTO_INHERITED | SE_DACL_AUTO_INHERIT_REQ},
      {SE_DACL_PROTECTED, SE_DACL_PROTECTED},
      {SE_DACL_AUTO_INHERITED | SE_DACL_PROTECTED,
       SE_DACL_AUTO_INHERITED | SE_DACL_AUTO_INHERIT_REQ},
      {SE_DACL_AUTO_INHERIT_REQ, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("control " + std::to_string(r.before));
    fake_store::stored = make_descriptor(old_list::entries,
                                         {{allow, 0, FILE_GENERIC_READ, who::everyone}}, r.before);
    EXPECT_TRUE(grant_users_access("c:\\shared"));
    EXPECT_EQ(fake_store::written_control & bits, r.after);
  }
}

TEST_F(GrantUsersAccessWin32, WideFormReadsAndWritesThroughTheWideCalls) {
  fake_store::stored = make_descriptor(old_list::empty, {}, 0);
  EXPECT_TRUE(grant_users_access(L"c:\\gemeinsam\u00e4"));
  EXPECT_EQ(fake_store::wide_calls, 2);
  EXPECT_EQ(fake_store::narrow_calls, 0);
  EXPECT_TRUE(written_entries() == std::vector<entry>{new_users_entry});
}

BOOL WINAPI lookup_succeeds_at_once(LPCSTR, LPCSTR, PSID, LPDWORD, LPSTR, LPDWORD, PSID_NAME_USE) {
  return TRUE;
}
BOOL WINAPI lookup_fails_otherwise(LPCSTR, LPCSTR, PSID, LPDWORD, LPSTR, LPDWORD, PSID_NAME_USE) {
  SetLastError(ERROR_NONE_MAPPED);
  return FALSE;
}
BOOL WINAPI read_succeeds_without_buffer(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD,
                                         LPDWORD needed) {
  *needed = 0;
  return TRUE;
}
BOOL WINAPI read_fails_otherwise(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD,
                                 LPDWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

TEST_F(GrantUsersAccessWin32, EveryFailedStepEndsWithFalseAndNoWrite) {
  struct row {
    const char* name;
    void (*arrange)();
    bool writes;
  };
  const row rows[] = {
      {"lookup without buffers succeeds",
       [] { platform::syscalls().LookupAccountNameA = lookup_succeeds_at_once; }, false},
      {"lookup fails with another error",
       [] { platform::syscalls().LookupAccountNameA = lookup_fails_otherwise; }, false},
      {"read without buffer succeeds",
       [] { platform::syscalls().GetFileSecurityA = read_succeeds_without_buffer; }, false},
      {"read fails with another error",
       [] { platform::syscalls().GetFileSecurityA = read_fails_otherwise; }, false},
      {"write fails", [] { fake_store::write_succeeds = false; }, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    platform::restore_syscalls();
    SetUp();
    fake_store::stored = make_descriptor(old_list::empty, {}, 0);
    r.arrange();
    EXPECT_FALSE(grant_users_access("c:\\shared"));
    EXPECT_EQ(fake_store::written, r.writes);
  }
}

TEST(OpenSecurityDescriptorWin32, HoldsOnlyTheInheritedUsersEntry) {
  SECURITY_DESCRIPTOR descriptor;
  init_open_security_descriptor(&descriptor);
  EXPECT_TRUE(IsValidSecurityDescriptor(&descriptor));
  BOOL present = FALSE, defaulted = TRUE;
  PACL list = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(&descriptor, &present, &list, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  ASSERT_NE(list, nullptr) << "a null list would open the object to anyone";
  EXPECT_TRUE(entries_of(list) == std::vector<entry>{new_users_entry});
}

}  // namespace
}  // namespace idmint
