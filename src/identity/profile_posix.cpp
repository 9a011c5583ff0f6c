// The Windows profile functions on POSIX, over profile_text.
//
// A missing file, section or key gives the default (trailing blanks removed,
// "" for none); the count returned is of the characters copied, cut to
// size - 1 as on Windows. A write never leaves a torn file: the new text goes
// to a temporary file in the same folder, is flushed to disk and renamed over
// the old one, so a reader sees the old file or the new one. Writing a value
// that is already stored changes nothing. Not supported here, and failed
// (FALSE, or 0 with an empty buffer): the lists of sections or keys (a null
// section or key) and deletions (a null key or value); names or values that
// would not read back as written (see profile_storable).
#include "identity/profile_text.h"
#include "platform/syscalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace idmint::posix {
namespace {

class file_descriptor {
 public:
  explicit file_descriptor(int fd) : fd_(fd) {}
  ~file_descriptor() { close(); }
  file_descriptor(const file_descriptor&) = delete;
  file_descriptor& operator=(const file_descriptor&) = delete;
  int get() const { return fd_; }
  bool close() {
    const bool closed = fd_ < 0 || ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

// 0 with the whole content, or an errno value (ENOENT: no such file).
int read_file(const char* path, narrow_string& content, mode_t* mode) {
  file_descriptor file(::open(path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return errno;
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EISDIR;
  if (mode != nullptr) *mode = info.st_mode & 07777;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.append(chunk, static_cast<std::size_t>(got));
  }
}

bool write_all(int fd, const narrow_string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

narrow_string folder_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return narrow_string(".");
  if (slash == path) return narrow_string("/");
  return narrow_string(path, static_cast<std::size_t>(slash - path));
}

bool replace_file_content(const char* path, const narrow_string& content, mode_t mode) {
  narrow_string temp(path);
  temp += ".XXXXXX";
  file_descriptor file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.get() < 0) return false;
  const bool written =
      ::fchmod(file.get(), mode) == 0 && write_all(file.get(), content) && ::fsync(file.get()) == 0;
  if (!file.close() || !written || platform::syscalls().replace_file(temp.c_str(), path) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is made durable too; a folder that cannot be synced
  // does not undo a replacement that has already happened.
  file_descriptor folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return true;
}

std::string_view without_trailing_blanks(const char* text) {
  std::string_view view = text != nullptr ? std::string_view(text) : std::string_view();
  while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
  return view;
}

DWORD copy_out(std::string_view text, LPSTR buffer, DWORD size) {
  const std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
  if (count != 0) std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer,
                               DWORD size, LPCSTR file) {
  if (buffer == nullptr || size == 0) return 0;
  if (section == nullptr || key == nullptr) return copy_out({}, buffer, size);
  try {
    narrow_string content, value;
    if (file != nullptr && read_file(file, content, nullptr) == 0 &&
        profile_lookup(content, section, key, value)) {
      return copy_out(value, buffer, size);
    }
  } catch (const std::bad_alloc&) {
    // Read as a missing file.
  }
  return copy_out(without_trailing_blanks(default_text), buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file) {
  if (section == nullptr || key == nullptr || text == nullptr || file == nullptr) return FALSE;
  if (!profile_storable(section, key, text)) return FALSE;
  try {
    narrow_string old;
    mode_t mode = 0644;
    const int error = read_file(file, old, &mode);
    if (error != 0 && error != ENOENT) return FALSE;
    const narrow_string updated = profile_update(old, section, key, text);
    if (error == 0 && updated == old) return TRUE;
    return replace_file_content(file, updated, mode) ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

int replace_file(const char* from, const char* to) {
  return ::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace idmint::posix
