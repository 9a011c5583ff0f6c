#include "identity/shared_folders.h"

#include "system/access/access_rights.h"
#include "identity/folder_bases.h"
#include "platform/syscalls.h"

#include <cstring>
#include <initializer_list>

namespace idmint {
namespace {

// The MAX_PATH buffer the shell fills, with appends that never run past it.
class path_buffer {
 public:
  char* data() { return text_; }
  const char* c_str() const { return text_; }
  // A shell answer that filled the whole buffer has no room left for its zero.
  bool terminated() const { return text_[sizeof text_ - 1] == '\0'; }

  void assign(const char* text) {
    std::memset(text_, 0, sizeof text_);
    append(text);
  }

  // Adds the separator and name; false (text unchanged) when the result and
  // its terminating zero would not fit.
  bool append_name(const char* name) {
    const std::size_t used = std::strlen(text_);
    const std::size_t extra = 1 + std::strlen(name);
    if (used + extra >= sizeof text_) return false;
    text_[used] = platform::path_separator;
    std::memcpy(text_ + used + 1, name, extra - 1);
    text_[used + extra] = '\0';
    return true;
  }

  // The final separator. Same limit as append_name.
  bool append_separator() { return append_name(""); }

 private:
  void append(const char* text) {
    const std::size_t room = sizeof text_ - 1;
    const std::size_t length = std::strlen(text);
    std::memcpy(text_, text, length < room ? length : room);
  }

  char text_[MAX_PATH] = {};
};

bool exists(const char* path) {
  return platform::syscalls().GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

narrow_string provide_folder(bool create, const char* fallback,
                             std::initializer_list<const char*> names) {
  auto& sys = platform::syscalls();
  path_buffer path;
  const bool shell_answered =
      sys.SHGetSpecialFolderPathA(nullptr, path.data(), CSIDL_COMMON_APPDATA, TRUE) != FALSE;
  if (!shell_answered) path.assign(fallback);
  if (!path.terminated()) return {};
  // Only a base this call made itself is opened to the users group; the
  // folders below get their access by inheritance.
  if (create && !exists(path.c_str())) {
    sys.CreateDirectoryA(path.c_str(), nullptr);
    grant_users_access(path.c_str());
  }
  for (const char* name : names) {
    if (!path.append_name(name)) return {};
    if (create && !exists(path.c_str())) sys.CreateDirectoryA(path.c_str(), nullptr);
  }
  // A fallback base is shared with every account; a folder there that
  // another one holds is treated like one that does not fit.
  if (!shell_answered && !fallback_folder_usable(path.c_str())) return {};
  if (!path.append_separator()) return {};
  return narrow_string(path.c_str());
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

narrow_string player_media_folder() {
  path_buffer path;
  if (!platform::syscalls().SHGetSpecialFolderPathA(nullptr, path.data(), CSIDL_COMMON_APPDATA,
                                                    FALSE)) {
    path.assign(root_folder_base());
  }
  if (!path.terminated()) return {};
  for (const char* name : {"QuorlanVideo", "TarvexPlayer9", "TarvexMediaQL9"}) {
    if (!path.append_name(name)) return {};
  }
  if (!path.append_separator()) return {};
  return narrow_string(path.c_str());
}

}  // namespace idmint
