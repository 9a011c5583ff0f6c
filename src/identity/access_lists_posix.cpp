// The account and access-list services behind grant_users_access on POSIX.
#include "platform/syscalls.h"

#include <acl/libacl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace idmint::posix {

int lookup_group(const char* name, gid_t* gid) {
  char buffer[4096];
  struct group entry;
  struct group* found = nullptr;
  const int error = ::getgrnam_r(name, &entry, buffer, sizeof buffer, &found);
  if (error != 0) return error;
  if (found == nullptr) return ENOENT;
  *gid = found->gr_gid;
  return 0;
}

int read_access_lists(const char* path, void** access, void** inherited) {
  struct stat info;
  if (::stat(path, &info) != 0) return errno;
  acl_t access_list = acl_get_file(path, ACL_TYPE_ACCESS);
  if (access_list == nullptr) return errno;
  acl_t default_list = nullptr;
  if (S_ISDIR(info.st_mode)) {
    default_list = acl_get_file(path, ACL_TYPE_DEFAULT);
    if (default_list == nullptr) {
      const int error = errno;
      acl_free(access_list);
      return error;
    }
  }
  *access = access_list;
  *inherited = default_list;
  return 0;
}

// The default list goes first; if the access list then cannot be set, the
// old default list is put back, so the path keeps both of its old lists.
int write_access_lists(const char* path, void* access, void* inherited) {
  acl_t old_default = nullptr;
  if (inherited != nullptr) {
    old_default = acl_get_file(path, ACL_TYPE_DEFAULT);
    if (old_default == nullptr) return errno;
    if (acl_set_file(path, ACL_TYPE_DEFAULT, static_cast<acl_t>(inherited)) != 0) {
      const int error = errno;
      acl_free(old_default);
      return error;
    }
  }
  int error = 0;
  if (acl_set_file(path, ACL_TYPE_ACCESS, static_cast<acl_t>(access)) != 0) {
    error = errno;
    if (old_default != nullptr) {
      if (acl_entries(old_default) == 0) {
        acl_delete_def_file(path);
      } else {
        acl_set_file(path, ACL_TYPE_DEFAULT, old_default);
      }
    }
  }
  if (old_default != nullptr) acl_free(old_default);
  return error;
}

}  // namespace idmint::posix
