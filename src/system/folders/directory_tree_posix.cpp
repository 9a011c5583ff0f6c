// Folder trees on POSIX, walked by descriptor.
//
// Each folder is opened below the one that lists it (openat with O_NOFOLLOW
// and O_DIRECTORY), and each entry is deleted relative to its folder
// (unlinkat), so an account that can write inside the tree and swaps a folder
// for a link between two steps makes the walk fail there, never leads it
// elsewhere. An entry is a folder only when it is one itself (fstatat without
// following); links, devices and pipes are removed as names, never opened.
// A file its owner may not write is read-only, as Windows shows it: it stops
// the deletion.
#include "system/folders/directory_tree.h"

#include "platform/syscalls.h"
#include "system/folders/lexical_path.h"
#include "text/utf/utf_conversion.h"

#include <fcntl.h>

#include <cstring>

namespace idmint {
namespace {

// The bytes the kernel is given, "." and ".." resolved first as Windows
// resolves them. A trailing "/" would make the kernel follow a link in the
// last component, so it is dropped ("/" itself stays).
narrow_string system_path(const narrow_string& path, bool wide) {
  narrow_string text =
      resolve_dot_segments(wide ? utf16_to_utf8(utf8_to_utf16(path.c_str()).c_str()) : path, '/');
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool is_read_only(const struct stat& info) {
  return !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

bool is_dot_name(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

class listing {
 public:
  listing(int folder, const char* name)
      : dir_(platform::syscalls().open_directory_at(folder, name)) {}
  ~listing() {
    if (dir_ != nullptr) platform::syscalls().closedir(dir_);
  }
  listing(const listing&) = delete;
  listing& operator=(const listing&) = delete;

  bool started() const { return dir_ != nullptr; }
  int descriptor() const { return ::dirfd(dir_); }
  // The next name other than "." and "..", or null at the end.
  const char* next() {
    for (dirent* entry = platform::syscalls().readdir(dir_); entry != nullptr;
         entry = platform::syscalls().readdir(dir_)) {
      if (!is_dot_name(entry->d_name)) return entry->d_name;
    }
    return nullptr;
  }

 private:
  DIR* dir_;
};

bool remove_tree_at(int folder, const char* name);

bool delete_listed(listing& contents) {
  const platform::syscall_table& sys = platform::syscalls();
  const int folder = contents.descriptor();
  for (const char* name = contents.next(); name != nullptr; name = contents.next()) {
    struct stat info;
    if (sys.fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || is_read_only(info)) {
      return false;
    }
    const bool deleted =
        S_ISDIR(info.st_mode) ? remove_tree_at(folder, name) : sys.unlinkat(folder, name, 0) == 0;
    if (!deleted) return false;
  }
  return true;
}

// A folder that cannot be listed is only asked to go, as an empty one would.
bool remove_tree_at(int folder, const char* name) {
  {
    listing contents(folder, name);
    if (contents.started() && !delete_listed(contents)) return false;
  }
  return platform::syscalls().unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool delete_directory_contents(const narrow_string& path, bool wide) try {
  listing contents(AT_FDCWD, system_path(path, wide).c_str());
  return !contents.started() || delete_listed(contents);
} catch (const std::bad_alloc&) {
  return false;
}

bool remove_directory_tree(const narrow_string& path, bool wide) try {
  return remove_tree_at(AT_FDCWD, system_path(path, wide).c_str());
} catch (const std::bad_alloc&) {
  return false;
}

bool is_directory_empty(const narrow_string& path, bool wide) try {
  listing contents(AT_FDCWD, system_path(path, wide).c_str());
  return !contents.started() || contents.next() == nullptr;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace idmint
