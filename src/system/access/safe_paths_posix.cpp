#include "system/access/safe_paths_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace idmint::posix {
namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
// As many links as the kernel follows in one path.
constexpr int max_links = 40;

bool by_us(uid_t owner) {
  return owner == 0 || owner == ::geteuid();
}

// Whether an account other than the folder's owner can add, rename or remove
// its entries. ACL grants show in the group bits, which hold the mask.
bool others_may_change(const struct stat& folder) {
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (folder.st_mode & S_ISVTX) == 0;
}

// A component as openat takes it; false when it cannot be one.
bool component_name(std::string_view component, char (&name)[NAME_MAX + 1]) {
  if (component.empty() || component.size() > NAME_MAX ||
      component.find('\0') != std::string_view::npos) {
    return false;
  }
  std::memcpy(name, component.data(), component.size());
  name[component.size()] = '\0';
  return true;
}

// A folder made below `parent` with exactly `mode`: the mode is set on the
// new folder's own descriptor, so neither the umask nor a swap of the name
// between the two steps changes another folder's mode.
int make_folder_at(int parent, const char* name, mode_t mode) {
  if (::mkdirat(parent, name, mode) != 0) return errno == EEXIST ? 0 : errno;
  const unique_fd made(::openat(parent, name, folder_flags));
  if (made.get() < 0) return errno;
  return ::fchmod(made.get(), mode) == 0 ? 0 : errno;
}

// The walk of a folder path; 0, or an errno value. With `create_mode` set,
// missing folders are made on the way.
int walk_steps(std::string_view path, bool only_held, mode_t create_mode, unique_fd& out) {
  narrow_string pending(path.data(), path.size());
  std::size_t at = 0;
  unique_fd current(::open(!pending.empty() && pending[0] == '/' ? "/" : ".", folder_flags));
  struct stat current_info;
  if (current.get() < 0 || ::fstat(current.get(), &current_info) != 0) return errno;
  if (only_held && !by_us(current_info.st_uid)) return EPERM;
  int links = 0;
  while (at < pending.size()) {
    if (pending[at] == '/') {
      ++at;
      continue;
    }
    std::size_t end = pending.find('/', at);
    if (end == narrow_string::npos) end = pending.size();
    const std::string_view component(pending.data() + at, end - at);
    at = end;
    if (component == ".") continue;
    char name[NAME_MAX + 1];
    if (!component_name(component, name)) return ENAMETOOLONG;

    unique_fd next(::openat(current.get(), name, folder_flags));
    if (next.get() < 0 && errno == ENOENT && create_mode != 0) {
      // Only where no other account can swap the new folder for something else.
      if (only_held && others_may_change(current_info)) return EPERM;
      const int error = make_folder_at(current.get(), name, create_mode);
      if (error != 0) return error;
      next.reset(::openat(current.get(), name, folder_flags));
    }
    if (next.get() < 0) {
      const int error = errno;
      struct stat link;
      if ((error != ELOOP && error != ENOTDIR) ||
          ::fstatat(current.get(), name, &link, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISLNK(link.st_mode)) {
        return error;
      }
      if (++links > max_links || !by_us(link.st_uid) || !by_us(current_info.st_uid) ||
          others_may_change(current_info)) {
        return ELOOP;
      }
      char target[PATH_MAX];
      const ssize_t length = ::readlinkat(current.get(), name, target, sizeof target);
      if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return ELOOP;
      narrow_string rest(pending, at);
      pending.assign(target, static_cast<std::size_t>(length));
      pending += rest;
      at = 0;
      if (target[0] == '/') {
        current.reset(::open("/", folder_flags));
        if (current.get() < 0 || ::fstat(current.get(), &current_info) != 0) return errno;
      }
      continue;
    }
    struct stat next_info;
    if (::fstat(next.get(), &next_info) != 0) return errno;
    if (only_held && (!by_us(next_info.st_uid) || others_may_change(current_info))) return EPERM;
    current = std::move(next);
    current_info = next_info;
  }
  out = std::move(current);
  return 0;
}

// The kernel's own walk that refuses every link; -1 when it refuses or is
// missing, and the caller walks itself, following only the links it trusts.
int open_without_links(std::string_view path) {
  char text[PATH_MAX];
  if (path.empty() || path.size() >= sizeof text) return -1;
  std::memcpy(text, path.data(), path.size());
  text[path.size()] = '\0';
  struct open_how how {};
  how.flags = folder_flags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, text, &how, sizeof how));
}

int walk(std::string_view path, bool only_held, unique_fd& out, mode_t create_mode = 0) {
  try {
    return walk_steps(path, only_held, create_mode, out);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

unique_fd failed(int error) {
  errno = error;
  return unique_fd();
}

}  // namespace

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int unique_fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool unique_fd::reset(int fd) {
  const bool closed = fd_ < 0 || ::close(fd_) == 0;
  fd_ = fd;
  return closed;
}

unique_fd open_folder(std::string_view path) {
  if (path.empty()) return failed(ENOENT);
  unique_fd folder(open_without_links(path));
  if (folder.get() >= 0) return folder;
  const int error = walk(path, false, folder);
  return error == 0 ? std::move(folder) : failed(error);
}

unique_fd open_parent(std::string_view path, std::string_view& leaf) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return failed(ENOENT);
  const std::string_view folder_path = slash == std::string_view::npos ? std::string_view(".")
                                       : slash == 0                    ? std::string_view("/")
                                                                       : path.substr(0, slash);
  return open_folder(folder_path);
}

int check_folder_held_by_us(std::string_view path) {
  unique_fd folder;
  return open_folder_held_by_us(path, folder);
}

int open_folder_held_by_us(std::string_view path, unique_fd& folder) {
  if (path.empty()) return ENOENT;
  return walk(path, true, folder);
}

int make_folder_held_by_us(std::string_view path, mode_t mode, unique_fd& folder) {
  if (path.empty()) return ENOENT;
  return walk(path, true, folder, mode);
}

int make_folder_below(int parent, std::string_view name, mode_t mode, unique_fd& folder) {
  char text[NAME_MAX + 1];
  if (!component_name(name, text) || name == "." || name == "..") return ENAMETOOLONG;
  const int error = make_folder_at(parent, text, mode);
  if (error != 0) return error;
  folder.reset(::openat(parent, text, folder_flags));
  return folder.get() < 0 ? errno : 0;
}

namespace {

constexpr int file_flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// An opened entry kept only when it is a regular file of one name.
int keep_regular(unique_fd opened, unique_fd& file, std::size_t& size) {
  struct stat info;
  if (::fstat(opened.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_size < 0) return ENOENT;
  size = static_cast<std::size_t>(info.st_size);
  file = std::move(opened);
  return 0;
}

}  // namespace

int open_regular(int folder, std::string_view leaf, unique_fd& file, std::size_t& size) {
  char name[NAME_MAX + 1];
  if (!component_name(leaf, name)) return ENAMETOOLONG;
  unique_fd opened(::openat(folder, name, file_flags));
  if (opened.get() < 0) {
    // A link (ELOOP) or a socket (ENXIO) is no file of ours.
    return errno == ELOOP || errno == ENXIO ? ENOENT : errno;
  }
  return keep_regular(std::move(opened), file, size);
}

int open_regular(const char* path, unique_fd& file, std::size_t& size) {
  struct open_how how {};
  how.flags = file_flags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  unique_fd opened(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how)));
  if (opened.get() >= 0) return keep_regular(std::move(opened), file, size);
  if (errno == ENOENT || errno == ENOTDIR || errno == ENXIO) return ENOENT;
  std::string_view leaf;
  const unique_fd folder = open_parent(path, leaf);
  if (folder.get() < 0) return errno;
  return open_regular(folder.get(), leaf, file, size);
}

void file_content::release() {
  if (data_ != inline_) module_free(data_);
  data_ = nullptr;
  size_ = 0;
}

bool file_content::allocate(std::size_t size) {
  release();
  data_ = size <= inline_size ? inline_ : static_cast<char*>(module_alloc(size));
  return data_ != nullptr;
}

int read_whole(int file, std::size_t size, std::size_t limit, file_content& content) {
  if (size > limit) return EFBIG;
  if (!content.allocate(size)) return ENOMEM;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(file, content.data() + done, size - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(got);
  }
  content.set_size(done);
  return 0;
}

}  // namespace idmint::posix
