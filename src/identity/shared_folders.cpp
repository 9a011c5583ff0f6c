#include "identity/shared_folders.h"

#include "system/access/access_rights.h"
#include "identity/folder_bases.h"
#include "platform/syscalls.h"

#include <cstring>
#include <initializer_list>

namespace idmint {

void folder_path::written() {
  size_ = terminated() ? std::strlen(text_) : folder_room;
}

void folder_path::assign(const char* text) {
  clear();
  const std::size_t length = std::strlen(text);
  size_ = length < folder_room - 1 ? length : folder_room - 1;
  std::memcpy(text_, text, size_);
  text_[size_] = '\0';
}

void folder_path::clear() {
  text_[0] = '\0';
  text_[folder_room - 1] = '\0';
  size_ = 0;
}

bool folder_path::append(const char* name, std::size_t limit) {
  const std::size_t extra = 1 + std::strlen(name);
  if (size_ + extra >= limit) return false;
  text_[size_] = platform::path_separator;
  std::memcpy(text_ + size_ + 1, name, extra - 1);
  size_ += extra;
  text_[size_] = '\0';
  return true;
}

bool folder_path::append_name(const char* name) {
  return append(name, folder_room);
}

bool folder_path::append_file_name(const char* name) {
  return append(name, sizeof text_);
}

namespace {

bool fail(folder_path& path) {
  path.clear();
  return false;
}

bool exists(const char* path) {
  return platform::syscalls().GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool provide_folder(bool create, const char* fallback, std::initializer_list<const char*> names,
                    folder_path& path) {
  auto& sys = platform::syscalls();
  path.clear();
  const bool shell_answered =
      sys.SHGetSpecialFolderPathA(nullptr, path.data(), CSIDL_COMMON_APPDATA, TRUE) != FALSE;
  if (shell_answered) {
    path.written();
  } else {
    path.assign(fallback);
  }
  if (!path.terminated()) return fail(path);
  // Only a base this call made itself is opened to the users group; the
  // folders below get their access by inheritance.
  if (create && !exists(path.c_str())) {
    sys.CreateDirectoryA(path.c_str(), nullptr);
    grant_users_access(path.c_str());
  }
  for (const char* name : names) {
    if (!path.append_name(name)) return fail(path);
    if (create && !exists(path.c_str())) sys.CreateDirectoryA(path.c_str(), nullptr);
  }
  // A fallback base is shared with every account; a folder there that
  // another one holds is treated like one that does not fit.
  if (!shell_answered && !fallback_folder_usable(path.c_str())) return fail(path);
  if (!path.append_separator()) return fail(path);
  return true;
}

narrow_string provide_folder(bool create, const char* fallback,
                             std::initializer_list<const char*> names) {
  folder_path path;
  if (!provide_folder(create, fallback, names, path)) return {};
  return narrow_string(path.c_str(), path.size());
}

}  // namespace

narrow_string player_nc_folder(bool create) {
  return provide_folder(create, temp_folder_base(), {"QuorlanVideo", "TarvexPlayer9", "TarvexNC"});
}

narrow_string product_folder(bool create) {
  return provide_folder(create, root_folder_base(), {"Tarvex"});
}

narrow_string persist_folder(bool create) {
  return provide_folder(create, root_folder_base(), {"Persist"});
}

bool persist_folder(bool create, folder_path& path) {
  return provide_folder(create, root_folder_base(), {"Persist"}, path);
}

narrow_string player_media_folder() {
  folder_path path;
  if (platform::syscalls().SHGetSpecialFolderPathA(nullptr, path.data(), CSIDL_COMMON_APPDATA,
                                                   FALSE)) {
    path.written();
  } else {
    path.assign(root_folder_base());
  }
  if (!path.terminated()) return {};
  for (const char* name : {"QuorlanVideo", "TarvexPlayer9", "TarvexMediaQL9"}) {
    if (!path.append_name(name)) return {};
  }
  if (!path.append_separator()) return {};
  return narrow_string(path.c_str(), path.size());
}

}  // namespace idmint
