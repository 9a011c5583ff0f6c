#include "identity/folder_bases.h"

#include "system/access/safe_paths_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace idmint {
namespace {

bool by_us(uid_t owner) {
  return owner == 0 || owner == ::geteuid();
}

// Whether every entry of the folder belongs to root or to us: a file another
// account put there, the INI file above all, would hand us its content.
bool entries_by_us(int folder) {
  DIR* listing = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing == nullptr) return false;
  bool ours = true;
  while (const dirent* entry = ::readdir(listing)) {
    struct stat info;
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !by_us(info.st_uid)) {
      ours = false;
      break;
    }
  }
  ::closedir(listing);
  return ours;
}

}  // namespace

const char* temp_folder_base() {
  return "/var/tmp";
}
const char* root_folder_base() {
  return "/var/tmp";
}

// A missing folder is no risk: nothing can be read from it, and writing into
// it fails. One that other accounts may write is usable only when it is
// sticky (the walk has checked that it is ours), so none can replace what
// we put there.
bool fallback_folder_usable(const char* path) {
  posix::unique_fd folder;
  const int error = posix::open_folder_held_by_us(path, folder);
  if (error == ENOENT) return true;
  struct stat info;
  if (error != 0 || ::fstat(folder.get(), &info) != 0) return false;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) return false;
  return entries_by_us(folder.get());
}

}  // namespace idmint
