#include "identity/shared_folders.h"

#include "identity/composition_step.h"
#include "system/access/access_rights.h"
#include "identity/folder_bases.h"
#include "platform/syscalls.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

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

namespace {

bool fail(folder_path& path) {
  path.clear();
  return false;
}

bool exists(const platform::syscall_table& sys, const char* path) {
  return sys.GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Adds one folder name and makes the folder when asked to.
inline bool add_folder(const platform::syscall_table& sys, bool create, std::string_view name,
                       folder_path& path) {
  if (!path.append_name(name)) return false;
  if (create && !exists(sys, path.c_str())) sys.CreateDirectoryA(path.c_str(), nullptr);
  return true;
}

// The names are literals, so each is added by its known length. The
// fallback base is asked for only when the shell gives no folder.
template <std::size_t... length>
IDMINT_COMPOSITION_STEP inline bool provide_folder(const platform::syscall_table& sys, bool create,
                                                   const char* (*fallback)(), folder_path& path,
                                                   const char (&... names)[length]) {
  path.clear();
  const bool shell_answered =
      sys.SHGetSpecialFolderPathA(nullptr, path.data(), CSIDL_COMMON_APPDATA, TRUE) != FALSE;
  if (shell_answered) {
    path.written();
  } else {
    path.assign(fallback());
  }
  if (!path.terminated()) return fail(path);
  // Only a base this call made itself is opened to the users group; the
  // folders below get their access by inheritance.
  if (create && !exists(sys, path.c_str())) {
    sys.CreateDirectoryA(path.c_str(), nullptr);
    grant_users_access(path.c_str());
  }
  if (!(add_folder(sys, create, std::string_view(names, length - 1), path) && ...)) {
    return fail(path);
  }
  // A fallback base is shared with every account; a folder there that
  // another one holds is treated like one that does not fit.
  if (!shell_answered && !fallback_folder_usable(path.c_str())) return fail(path);
  if (!path.append_separator()) return fail(path);
  return true;
}

template <std::size_t... length>
narrow_string provide_folder(bool create, const char* (*fallback)(),
                             const char (&... names)[length]) {
  folder_path path;
  if (!provide_folder(platform::syscalls(), create, fallback, path, names...)) return {};
  return narrow_string(path.c_str(), path.size());
}

}  // namespace

narrow_string player_nc_folder(bool create) {
  return provide_folder(create, temp_folder_base, "QuorlanVideo", "TarvexPlayer9", "TarvexNC");
}

narrow_string product_folder(bool create) {
  return provide_folder(create, root_folder_base, "Tarvex");
}

narrow_string persist_folder(bool create) {
  return provide_folder(create, root_folder_base, "Persist");
}

bool persist_folder(bool create, folder_path& path) {
  return persist_folder(platform::syscalls(), create, path);
}

IDMINT_COMPOSITION_STEP bool persist_folder(const platform::syscall_table& sys, bool create,
                                            folder_path& path) {
  return provide_folder(sys, create, root_folder_base, path, "Persist");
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
  for (std::string_view name : {"QuorlanVideo", "TarvexPlayer9", "TarvexMediaQL9"}) {
    if (!path.append_name(name)) return {};
  }
  if (!path.append_separator()) return {};
  return narrow_string(path.c_str(), path.size());
}

}  // namespace idmint
