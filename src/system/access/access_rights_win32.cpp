#include "system/access/access_rights.h"

#include "platform/syscalls.h"

namespace idmint {
namespace {

// A zero-filled block of the process heap, freed on every way out.
class heap_block {
 public:
  heap_block() = default;
  ~heap_block() {
    if (block_ != nullptr) HeapFree(GetProcessHeap(), 0, block_);
  }
  heap_block(const heap_block&) = delete;
  heap_block& operator=(const heap_block&) = delete;

  bool allocate(DWORD size) {
    block_ = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
    return block_ != nullptr;
  }
  void* get() const { return block_; }

 private:
  void* block_ = nullptr;
};

// Newer advapi32 exports are looked up where they are, so older systems
// still get the entry, without inheritance flags or control bits.
template <typename Fn>
Fn advapi_function(const char* name) {
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  if (advapi == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(advapi, name)));
}

using add_allowed_ace_ex_fn = BOOL(WINAPI*)(PACL, DWORD, DWORD, DWORD, PSID);
using set_control_fn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL,
                                     SECURITY_DESCRIPTOR_CONTROL);

constexpr DWORD inherit_to_all = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// An allowed entry's header and mask, before its identifier.
constexpr DWORD ace_fixed_part = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK);

bool lookup_users(heap_block& sid, heap_block& domain) {
  auto& sys = platform::syscalls();
  DWORD sid_size = 0, domain_size = 0;
  SID_NAME_USE use;
  if (sys.LookupAccountNameA(nullptr, "Users", nullptr, &sid_size, nullptr, &domain_size, &use) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  if (!sid.allocate(sid_size) || !domain.allocate(domain_size)) return false;
  return sys.LookupAccountNameA(nullptr, "Users", sid.get(), &sid_size,
                                static_cast<LPSTR>(domain.get()), &domain_size, &use) &&
         IsValidSid(sid.get());
}

template <typename Char>
using get_security_fn = BOOL(WINAPI*)(const Char*, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR,
                                      DWORD, LPDWORD);
template <typename Char>
using set_security_fn = BOOL(WINAPI*)(const Char*, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

template <typename Char>
bool read_access_list(get_security_fn<Char> get, const Char* path, heap_block& descriptor) {
  DWORD needed = 0;
  if (get(path, DACL_SECURITY_INFORMATION, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  if (!descriptor.allocate(needed)) return false;
  return get(path, DACL_SECURITY_INFORMATION, descriptor.get(), needed, &needed) != FALSE;
}

// Whether an entry's identifier (after its header and mask) is `sid`. The
// identifier is only read where the entry is large enough to hold it.
bool entry_names(const ACE_HEADER* entry, PSID sid) {
  constexpr DWORD sid_header = 8;  // revision, sub-authority count, authority
  if (entry->AceSize < ace_fixed_part + sid_header) return false;
  BYTE* entry_sid = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(entry)) + ace_fixed_part;
  const DWORD length = sid_header + 4 * DWORD{entry_sid[1]};
  return length <= entry->AceSize - ace_fixed_part && EqualSid(entry_sid, sid);
}

bool copy_entry(PACL from, DWORD index, PACL to) {
  void* entry = nullptr;
  if (!GetAce(from, index, &entry)) return false;
  return AddAce(to, ACL_REVISION, MAXDWORD, entry, static_cast<ACE_HEADER*>(entry)->AceSize) !=
         FALSE;
}

template <typename Char>
bool grant(const Char* path, get_security_fn<Char> get, set_security_fn<Char> set) {
  heap_block users_sid, users_domain, old_descriptor, new_list;
  if (!lookup_users(users_sid, users_domain)) return false;
  PSID users = users_sid.get();
  if (!read_access_list(get, path, old_descriptor)) return false;

  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) return false;

  BOOL present = FALSE, defaulted = FALSE;
  PACL old_list = nullptr;
  if (!GetSecurityDescriptorDacl(old_descriptor.get(), &present, &old_list, &defaulted)) {
    return false;
  }
  if (!present) old_list = nullptr;

  ACL_SIZE_INFORMATION size_info = {0, sizeof(ACL), 0};
  if (old_list != nullptr &&
      !GetAclInformation(old_list, &size_info, sizeof size_info, AclSizeInformation)) {
    return false;
  }

  const DWORD list_size = size_info.AclBytesInUse + GetLengthSid(users) + ace_fixed_part;
  if (!new_list.allocate(list_size)) return false;
  auto* list = static_cast<PACL>(new_list.get());
  if (!InitializeAcl(list, list_size, ACL_REVISION)) return false;

  // Explicit entries come first: the old ones less those for the group,
  // then the new entry, then the inherited ones untouched.
  DWORD next = 0;
  for (; old_list != nullptr && next < size_info.AceCount; ++next) {
    void* entry = nullptr;
    if (!GetAce(old_list, next, &entry)) return false;
    auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceFlags & INHERITED_ACE) break;
    if (entry_names(header, users)) continue;
    if (!AddAce(list, ACL_REVISION, MAXDWORD, entry, header->AceSize)) return false;
  }

  auto add_ex = advapi_function<add_allowed_ace_ex_fn>("AddAccessAllowedAceEx");
  const BOOL added = add_ex != nullptr
                         ? add_ex(list, ACL_REVISION, inherit_to_all, GENERIC_ALL, users)
                         : AddAccessAllowedAce(list, ACL_REVISION, GENERIC_ALL, users);
  if (!added) return false;

  for (; old_list != nullptr && next < size_info.AceCount; ++next) {
    if (!copy_entry(old_list, next, list)) return false;
  }

  if (!SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE)) return false;

  if (auto set_control = advapi_function<set_control_fn>("SetSecurityDescriptorControl")) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(old_descriptor.get(), &control, &revision)) return false;
    SECURITY_DESCRIPTOR_CONTROL keep = 0;
    if (control & SE_DACL_AUTO_INHERITED) {
      keep = SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED;
    } else if (control & SE_DACL_PROTECTED) {
      keep = SE_DACL_PROTECTED;
    }
    if (keep != 0 && !set_control(&descriptor, keep, keep)) return false;
  }

  return set(path, DACL_SECURITY_INFORMATION, &descriptor) != FALSE;
}

// BUILTIN\Users, full access, inherited: built once, never freed.
struct open_access_list {
  alignas(DWORD) BYTE bytes[sizeof(ACL) + ace_fixed_part + SECURITY_MAX_SID_SIZE];
  bool ready;
};

open_access_list make_open_access_list() {
  open_access_list result = {};
  BYTE sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD sid_size = sizeof sid;
  auto* list = reinterpret_cast<PACL>(result.bytes);
  result.ready = CreateWellKnownSid(WinBuiltinUsersSid, nullptr, sid, &sid_size) &&
                 InitializeAcl(list, sizeof result.bytes, ACL_REVISION) &&
                 AddAccessAllowedAceEx(list, ACL_REVISION, inherit_to_all, GENERIC_ALL, sid);
  if (!result.ready) InitializeAcl(list, sizeof result.bytes, ACL_REVISION);
  return result;
}

}  // namespace

bool grant_users_access(const char* path) {
  auto& sys = platform::syscalls();
  return grant<char>(path, sys.GetFileSecurityA, sys.SetFileSecurityA);
}

bool grant_users_access(const wide_char* path) {
  auto& sys = platform::syscalls();
  return grant<wchar_t>(path, sys.GetFileSecurityW, sys.SetFileSecurityW);
}

// Where the list cannot be built it stays empty: nobody is let in, rather
// than everybody.
PSECURITY_DESCRIPTOR init_open_security_descriptor(SECURITY_DESCRIPTOR* descriptor) {
  static open_access_list list = make_open_access_list();
  InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(descriptor, TRUE, reinterpret_cast<PACL>(list.bytes), FALSE);
  return descriptor;
}

}  // namespace idmint
