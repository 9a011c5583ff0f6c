// Folder trees on POSIX, walked by descriptor.
//
// The folder a call names, its "." and ".." resolved on the text first as
// Windows resolves them, is reached as safe_paths_posix.h reaches the data
// folder: a link on the way is followed only when no other account can have
// made or changed it, the last component is never followed, and a final "."
// or ".." that resolution leaves (above a relative path's start) is refused. Below it, each folder
// is opened below the one that lists it (openat with O_NOFOLLOW and O_DIRECTORY), and each entry is
// deleted relative to its folder (unlinkat), so an account that can write
// inside the tree and swaps a folder for a link between two steps makes the
// walk fail there, never leads it elsewhere. An entry is a folder only when
// it is one itself (fstatat without following); links, devices and pipes are
// removed as names, never opened. A file its owner may not write is
// read-only, as Windows shows it: it stops the deletion.
//
// The walk is a loop over a stack of open folders, one per level, of at most
// max_tree_depth levels below the start: a deeper tree is not removed (the
// call fails where the bound is met), and no tree can exhaust the stack or
// the process's descriptors.
#include "system/folders/directory_tree.h"

#include "platform/syscalls.h"
#include "system/access/safe_paths_posix.h"
#include "system/folders/lexical_path.h"
#include "text/utf/utf_conversion.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace idmint {
namespace {

constexpr std::size_t max_tree_depth = 128;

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

// The folder holding the path's last component, reached safely, and that
// component. 0, ENOENT when the path or a folder on the way is missing (or
// the path names no component, as "/" and "" do), EINVAL for a final "."
// or "..", or the errno value of a refused way.
int reach(const narrow_string& path, posix::unique_fd& parent, narrow_string& leaf) {
  const std::size_t slash = path.rfind('/');
  leaf = slash == narrow_string::npos ? path : path.substr(slash + 1);
  if (leaf.empty()) return ENOENT;
  if (is_dot_name(leaf.c_str())) return EINVAL;
  std::string_view name;
  parent = posix::open_parent(std::string_view(path.data(), path.size()), name);
  return parent.get() < 0 ? errno : 0;
}

// The next name other than "." and "..", or null at the end.
const char* next_name(DIR* listing) {
  const platform::syscall_table& sys = platform::syscalls();
  for (dirent* entry = sys.readdir(listing); entry != nullptr; entry = sys.readdir(listing)) {
    if (!is_dot_name(entry->d_name)) return entry->d_name;
  }
  return nullptr;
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

  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// The open folders below the start, each with its name in the one above.
class folder_stack {
 public:
  explicit folder_stack(DIR* start) : start_(start) {}
  ~folder_stack() {
    while (depth_ > 0) platform::syscalls().closedir(levels_[--depth_].dir);
  }
  folder_stack(const folder_stack&) = delete;
  folder_stack& operator=(const folder_stack&) = delete;

  bool full() const { return depth_ == max_tree_depth; }
  bool at_start() const { return depth_ == 0; }
  DIR* top() const { return depth_ == 0 ? start_ : levels_[depth_ - 1].dir; }
  void push(DIR* dir, const char* name) {
    levels_[depth_].dir = dir;
    ++depth_;
    levels_[depth_ - 1].name.assign(name);
  }
  // Closes the top folder and removes it from the one above.
  bool pop_and_remove() {
    const platform::syscall_table& sys = platform::syscalls();
    sys.closedir(levels_[--depth_].dir);
    return sys.unlinkat(::dirfd(top()), levels_[depth_].name.c_str(), AT_REMOVEDIR) == 0;
  }

 private:
  struct level {
    DIR* dir = nullptr;
    narrow_string name;
  };
  DIR* start_;
  level levels_[max_tree_depth];
  std::size_t depth_ = 0;
};

// Deletes everything `start` lists, depth first; `start` itself stays.
bool delete_listed(DIR* start) {
  const platform::syscall_table& sys = platform::syscalls();
  folder_stack folders(start);
  for (;;) {
    const char* name = next_name(folders.top());
    if (name == nullptr) {
      if (folders.at_start()) return true;
      if (!folders.pop_and_remove()) return false;
      continue;
    }
    const int folder = ::dirfd(folders.top());
    struct stat info;
    if (sys.fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || is_read_only(info)) {
      return false;
    }
    if (!S_ISDIR(info.st_mode)) {
      if (sys.unlinkat(folder, name, 0) != 0) return false;
      continue;
    }
    if (folders.full()) return false;
    DIR* below = sys.open_directory_at(folder, name);
    if (below == nullptr) {
      // A folder that cannot be listed is only asked to go, as an empty one would.
      if (sys.unlinkat(folder, name, AT_REMOVEDIR) != 0) return false;
      continue;
    }
    folders.push(below, name);
  }
}

bool remove_tree_at(int folder, const char* name) {
  {
    const listing contents(folder, name);
    if (contents.get() != nullptr && !delete_listed(contents.get())) return false;
  }
  return platform::syscalls().unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool delete_directory_contents(const narrow_string& path, bool wide) try {
  posix::unique_fd parent;
  narrow_string leaf;
  const int error = reach(system_path(path, wide), parent, leaf);
  if (error != 0) return error == ENOENT;
  const listing contents(parent.get(), leaf.c_str());
  return contents.get() == nullptr || delete_listed(contents.get());
} catch (const std::bad_alloc&) {
  return false;
}

bool remove_directory_tree(const narrow_string& path, bool wide) try {
  posix::unique_fd parent;
  narrow_string leaf;
  if (reach(system_path(path, wide), parent, leaf) != 0) return false;
  return remove_tree_at(parent.get(), leaf.c_str());
} catch (const std::bad_alloc&) {
  return false;
}

bool is_directory_empty(const narrow_string& path, bool wide) try {
  posix::unique_fd parent;
  narrow_string leaf;
  if (reach(system_path(path, wide), parent, leaf) != 0) return true;
  const listing contents(parent.get(), leaf.c_str());
  return contents.get() == nullptr || next_name(contents.get()) == nullptr;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace idmint
