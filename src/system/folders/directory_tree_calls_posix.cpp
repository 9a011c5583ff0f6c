// The folder calls of the seam on POSIX: the wide forms of the Windows calls,
// and the descriptor-relative calls that walk a tree.
#include "platform/syscalls.h"
#include "text/utf/utf_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace idmint::posix {
namespace {

// File names here are bytes; the wide form of a name is its UTF-8.
bool to_system_path(LPCWSTR path, narrow_string& text) {
  if (path == nullptr) return false;
  try {
    text = utf16_to_utf8(path);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes) {
  narrow_string text;
  if (!to_system_path(path, text)) {
    set_last_error(path == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return CreateDirectoryA(text.c_str(), attributes);
}

DWORD GetFileAttributesW(LPCWSTR path) {
  narrow_string text;
  if (!to_system_path(path, text)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesA(text.c_str());
}

DIR* open_directory_at(int folder, const char* name) {
  const int descriptor = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  DIR* listing = ::fdopendir(descriptor);
  if (listing == nullptr) {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  return listing;
}

struct dirent* readdir(DIR* listing) {
  return ::readdir(listing);
}

int closedir(DIR* listing) {
  return ::closedir(listing);
}

int fstatat(int folder, const char* name, struct stat* info, int flags) {
  return ::fstatat(folder, name, info, flags);
}

int unlinkat(int folder, const char* name, int flags) {
  return ::unlinkat(folder, name, flags);
}

}  // namespace idmint::posix
