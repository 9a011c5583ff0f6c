#include "system/folders/directory_tree.h"

#include "system/access/access_rights.h"
#include "platform/syscalls.h"
#include "text/utf/utf_conversion.h"

namespace idmint {
namespace {

constexpr char separator = platform::path_separator;

bool create_folder(const narrow_string& path, bool wide) {
  const platform::syscall_table& sys = platform::syscalls();
  if (wide) return sys.CreateDirectoryW(utf8_to_utf16(path.c_str()).c_str(), nullptr) != FALSE;
  return sys.CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool is_folder(const narrow_string& path, bool wide) {
  const platform::syscall_table& sys = platform::syscalls();
  const DWORD attributes = wide ? sys.GetFileAttributesW(utf8_to_utf16(path.c_str()).c_str())
                                : sys.GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Made now, or there already.
bool made_or_existing(const narrow_string& path, bool wide) {
  return create_folder(path, wide) || platform::syscalls().GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

bool create_directory_path(const narrow_string& path, bool grant_access, bool wide) try {
  bool folders_made = true;
  bool last_done = false;
  const std::size_t first = path.find(separator);
  if (first == narrow_string::npos) {
    folders_made = false;
  } else {
    for (std::size_t at = path.find(separator, first + 1); at != narrow_string::npos;
         at = path.find(separator, at + 1)) {
      if (!made_or_existing(path.substr(0, at), wide)) {
        folders_made = false;
        break;
      }
    }
  }
  if (!grant_access) {
    // A file of that name also "already exists": only a folder counts.
    if (create_folder(path, wide) ||
        (platform::syscalls().GetLastError() == ERROR_ALREADY_EXISTS && is_folder(path, wide))) {
      folders_made = true;
      last_done = true;
    }
  } else {
    last_done = wide ? grant_users_access(utf8_to_utf16(path.c_str()).c_str())
                     : grant_users_access(path.c_str());
  }
  return folders_made && last_done;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace idmint
