// The account and access-list services behind grant_users_access on POSIX.
//
// The path is opened once (O_PATH, without following a link another account
// can have made, see safe_paths_posix.h), and the lists are read and written
// through that descriptor, so a link swapped in meanwhile changes nothing.
// A link itself is refused (ELOOP): its target's lists are not ours to open.
#include "system/access/safe_paths_posix.h"
#include "platform/syscalls.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace idmint::posix {
namespace {

// `path` opened as an entry, and the /proc name that reaches that entry.
int open_entry(const char* path, unique_fd& entry, char (&name)[64], struct stat& info) {
  std::string_view leaf;
  const unique_fd parent = open_parent(path, leaf);
  unique_fd opened;
  if (parent.get() >= 0) {
    char leaf_name[NAME_MAX + 1];
    if (leaf.size() >= sizeof leaf_name) return ENAMETOOLONG;
    std::memcpy(leaf_name, leaf.data(), leaf.size());
    leaf_name[leaf.size()] = '\0';
    opened.reset(::openat(parent.get(), leaf_name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  } else if (std::string_view(path) == "/") {
    opened.reset(::open("/", O_PATH | O_CLOEXEC));
  }
  if (opened.get() < 0 || ::fstat(opened.get(), &info) != 0) return errno;
  if (S_ISLNK(info.st_mode)) return ELOOP;
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", opened.get());
  entry = std::move(opened);
  return 0;
}

}  // namespace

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

int read_access_lists(const char* path_text, void** access, void** inherited) {
  unique_fd entry;
  char path[64];
  struct stat info;
  if (const int error = open_entry(path_text, entry, path, info)) return error;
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
int write_access_lists(const char* path_text, void* access, void* inherited) {
  unique_fd entry;
  char path[64];
  struct stat info;
  if (const int error = open_entry(path_text, entry, path, info)) return error;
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
