#include "system/access/access_rights.h"

#include "platform/syscalls.h"

#include <acl/libacl.h>
#include <sys/acl.h>

namespace idmint {
namespace {

// The local group every account belongs to, the POSIX "Users".
constexpr const char* users_group = "users";

class acl_owner {
 public:
  explicit acl_owner(void* list = nullptr) : list_(static_cast<acl_t>(list)) {}
  ~acl_owner() {
    if (list_ != nullptr) acl_free(list_);
  }
  acl_owner(const acl_owner&) = delete;
  acl_owner& operator=(const acl_owner&) = delete;
  acl_t get() const { return list_; }
  acl_t* address() { return &list_; }

 private:
  acl_t list_;
};

bool names_group(acl_entry_t entry, gid_t gid) {
  acl_tag_t tag = ACL_UNDEFINED_TAG;
  if (acl_get_tag_type(entry, &tag) != 0 || tag != ACL_GROUP) return false;
  void* qualifier = acl_get_qualifier(entry);
  const bool same = qualifier != nullptr && *static_cast<gid_t*>(qualifier) == gid;
  acl_free(qualifier);
  return same;
}

bool is_tag(acl_entry_t entry, acl_tag_t wanted) {
  acl_tag_t tag = ACL_UNDEFINED_TAG;
  return acl_get_tag_type(entry, &tag) == 0 && tag == wanted;
}

bool copy_into(acl_t* list, acl_entry_t entry) {
  acl_entry_t copy = nullptr;
  return acl_create_entry(list, &copy) == 0 && acl_copy_entry(copy, entry) == 0;
}

// Copies `source`, less the group's entries and the mask, into `result`.
// Returns the number of entries seen in `source`, or -1 on a failure.
int copy_other_entries(acl_t source, gid_t gid, acl_t* result) {
  int seen = 0;
  acl_entry_t entry = nullptr;
  for (int more = acl_get_entry(source, ACL_FIRST_ENTRY, &entry); more == 1;
       more = acl_get_entry(source, ACL_NEXT_ENTRY, &entry)) {
    ++seen;
    if (names_group(entry, gid) || is_tag(entry, ACL_MASK)) continue;
    if (!copy_into(result, entry)) return -1;
  }
  return seen;
}

// An empty default list means "none": a new one starts from the owner, owning
// group and others entries of the access list, as setfacl does.
bool copy_base_entries(acl_t access, acl_t* result) {
  acl_entry_t entry = nullptr;
  for (int more = acl_get_entry(access, ACL_FIRST_ENTRY, &entry); more == 1;
       more = acl_get_entry(access, ACL_NEXT_ENTRY, &entry)) {
    if (is_tag(entry, ACL_USER_OBJ) || is_tag(entry, ACL_GROUP_OBJ) || is_tag(entry, ACL_OTHER)) {
      if (!copy_into(result, entry)) return false;
    }
  }
  return true;
}

bool add_group_entry(acl_t* list, gid_t gid) {
  acl_entry_t entry = nullptr;
  acl_permset_t permissions = nullptr;
  return acl_create_entry(list, &entry) == 0 && acl_set_tag_type(entry, ACL_GROUP) == 0 &&
         acl_set_qualifier(entry, &gid) == 0 && acl_get_permset(entry, &permissions) == 0 &&
         acl_clear_perms(permissions) == 0 && acl_add_perm(permissions, ACL_READ) == 0 &&
         acl_add_perm(permissions, ACL_WRITE) == 0 && acl_add_perm(permissions, ACL_EXECUTE) == 0 &&
         acl_set_permset(entry, permissions) == 0;
}

// `source` with the group's entry rwx and the mask recomputed; null on failure.
acl_t with_group_entry(acl_t source, acl_t access, gid_t gid) {
  acl_owner result(acl_init(8));
  if (result.get() == nullptr) return nullptr;
  const int seen = copy_other_entries(source, gid, result.address());
  if (seen < 0) return nullptr;
  if (seen == 0 && !copy_base_entries(access, result.address())) return nullptr;
  if (!add_group_entry(result.address(), gid) || acl_calc_mask(result.address()) != 0 ||
      acl_valid(result.get()) != 0) {
    return nullptr;
  }
  acl_t done = result.get();
  *result.address() = nullptr;
  return done;
}

// UTF-16 to the UTF-8 of POSIX paths; false on an unpaired surrogate.
bool to_utf8(const wide_char* text, narrow_string& out) {
  for (; *text != 0; ++text) {
    std::uint32_t code = *text;
    if (code >= 0xD800 && code <= 0xDBFF) {
      const std::uint32_t low = text[1];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      ++text;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return true;
}

}  // namespace

bool grant_users_access(const char* path) {
  auto& sys = platform::syscalls();
  gid_t gid = 0;
  if (path == nullptr || sys.lookup_group(users_group, &gid) != 0) return false;
  void* access_raw = nullptr;
  void* inherited_raw = nullptr;
  if (sys.read_access_lists(path, &access_raw, &inherited_raw) != 0) return false;
  acl_owner access(access_raw), inherited(inherited_raw);
  if (access.get() == nullptr) return false;

  acl_owner new_access(with_group_entry(access.get(), access.get(), gid));
  if (new_access.get() == nullptr) return false;
  acl_owner new_inherited;
  if (inherited.get() != nullptr) {
    *new_inherited.address() = with_group_entry(inherited.get(), access.get(), gid);
    if (new_inherited.get() == nullptr) return false;
  }
  return sys.write_access_lists(path, new_access.get(), new_inherited.get()) == 0;
}

bool grant_users_access(const wide_char* path) {
  if (path == nullptr) return false;
  try {
    narrow_string narrow;
    return to_utf8(path, narrow) && grant_users_access(narrow.c_str());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

PSECURITY_DESCRIPTOR init_open_security_descriptor(SECURITY_DESCRIPTOR* descriptor) {
  descriptor->Revision = SECURITY_DESCRIPTOR_REVISION;
  descriptor->open_to_local_users = 1;
  return descriptor;
}

}  // namespace idmint
