// Paths in folders that other local accounts can write, resolved so that
// none of them can redirect what this process opens.
//
// A path is walked one component at a time from a folder descriptor (openat
// with O_NOFOLLOW). A symbolic link on the way is followed only when no
// other account can have made or changed it: the link and the folder that
// holds it belong to root or to this process's user, and that folder is not
// writable by group or others (or is sticky, so only the link's owner can
// replace it). System links such as /var/run stay usable; a link planted in
// a shared folder ends the walk. Files are opened without following a link
// and without blocking, and only a regular file with one name counts: a link,
// a FIFO, a device, a folder or a hard link to a file elsewhere reads as
// absent.
#pragma once

#include "platform/system_types.h"
#include "runtime/allocation.h"

#include <sys/types.h>

#include <string_view>

namespace idmint::posix {

// An owned file descriptor, closed when it goes.
class unique_fd {
 public:
  explicit unique_fd(int fd = -1) : fd_(fd) {}
  ~unique_fd() { reset(); }
  unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept;
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;

  int get() const { return fd_; }
  int release();
  // Closes; false when close reported an error.
  bool reset(int fd = -1);

 private:
  int fd_;
};

// The folder `path` names, opened for openat, fsync and reading its entries;
// -1 with errno set when it cannot be reached safely.
unique_fd open_folder(std::string_view path);

// The folder holding `path`'s last component, and that component in `leaf`.
// Fails (ENOENT) for a path that names no component, such as "/".
unique_fd open_parent(std::string_view path, std::string_view& leaf);

// Whether `path` is a folder that only root and this process's user can
// redirect: every folder from "/" to it belongs to one of them, and the
// folder holding each is not writable by others or is sticky. 0 when it is;
// ENOENT when some folder on the way is missing; EPERM, ELOOP or another
// errno value when it cannot be had safely.
int check_folder_held_by_us(std::string_view path);
// The same walk, giving the folder's descriptor.
int open_folder_held_by_us(std::string_view path, unique_fd& folder);
// The same walk, making each missing folder with exactly `mode` (mkdirat,
// then fchmod on its own descriptor, whatever the umask).
int make_folder_held_by_us(std::string_view path, mode_t mode, unique_fd& folder);
// One folder `name` below `parent`, made with exactly `mode` when missing and
// opened without following a link. 0 or an errno value.
int make_folder_below(int parent, std::string_view name, mode_t mode, unique_fd& folder);

// Opens `leaf` of `folder` for reading when it is a regular file with one
// name, and gives its size. 0 on success; ENOENT for a missing entry and for
// anything that is not such a file; another errno value on other failures.
int open_regular(int folder, std::string_view leaf, unique_fd& file, std::size_t& size);

// The same for a whole path, walked as open_parent walks it; where the
// kernel can refuse every link on the way itself, in one call.
int open_regular(const char* path, unique_fd& file, std::size_t& size);

// Bytes of a file, not initialised before the read fills them. A file as
// small as a product code's INI file stays inside the object, so reading it
// cannot run out of storage: a failed read would count as a missing code and
// the caller would store a new one over it.
class file_content {
 public:
  file_content() = default;
  ~file_content() { release(); }
  file_content(const file_content&) = delete;
  file_content& operator=(const file_content&) = delete;

  std::string_view text() const { return std::string_view(data_, size_); }
  // Room for `size` bytes; false when the allocator has none.
  bool allocate(std::size_t size);
  void set_size(std::size_t size) { size_ = size; }
  char* data() { return data_; }

  static constexpr std::size_t inline_size = 4096;

 private:
  void release();

  // Searched by the C library's string functions (see call_buffer_alignment).
  alignas(platform::call_buffer_alignment) char inline_[inline_size];
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Reads `size` bytes (the size open_regular gave) of an open file: one read
// unless the file changes meanwhile. Sizes above `limit` are refused (EFBIG).
// 0 on success or an errno value.
int read_whole(int file, std::size_t size, std::size_t limit, file_content& content);

}  // namespace idmint::posix
