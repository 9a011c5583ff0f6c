// Folder trees on Windows: listed by pattern (FindFirstFile / FindNextFile)
// and deleted by path, in the narrow or the wide calls.
//
// A folder entry that is a reparse point (a symbolic link or junction) is
// removed as what it is, with RemoveDirectory, without being listed: listing
// it would delete what it points to.
#include "system/folders/directory_tree.h"

#include "platform/syscalls.h"
#include "text/utf/utf_conversion.h"

namespace idmint {
namespace {

constexpr char all_entries[] = "\\*.*";

struct found_entry {
  narrow_string name;
  DWORD attributes = 0;
};

// One enumeration, in the narrow or the wide form; names come out as the
// narrow text of that form (UTF-8 for the wide one).
class listing {
 public:
  listing(const narrow_string& folder, bool wide) : wide_(wide) {
    // An empty path would list the root of the current drive.
    if (folder.empty()) return;
    const narrow_string pattern = folder + all_entries;
    const platform::syscall_table& sys = platform::syscalls();
    handle_ = wide ? sys.FindFirstFileW(utf8_to_utf16(pattern.c_str()).c_str(), &wide_data_)
                   : sys.FindFirstFileA(pattern.c_str(), &narrow_data_);
    pending_ = handle_ != INVALID_HANDLE_VALUE;
  }
  ~listing() {
    if (handle_ != INVALID_HANDLE_VALUE) platform::syscalls().FindClose(handle_);
  }
  listing(const listing&) = delete;
  listing& operator=(const listing&) = delete;

  bool started() const { return handle_ != INVALID_HANDLE_VALUE; }

  bool next(found_entry& entry) {
    const platform::syscall_table& sys = platform::syscalls();
    if (!pending_ && !(wide_ ? sys.FindNextFileW(handle_, &wide_data_)
                             : sys.FindNextFileA(handle_, &narrow_data_))) {
      return false;
    }
    pending_ = false;
    if (wide_) {
      entry.name = utf16_to_utf8(wide_data_.cFileName);
      entry.attributes = wide_data_.dwFileAttributes;
    } else {
      entry.name = narrow_data_.cFileName;
      entry.attributes = narrow_data_.dwFileAttributes;
    }
    return true;
  }

 private:
  bool wide_;
  bool pending_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA narrow_data_{};
  WIN32_FIND_DATAW wide_data_{};
};

bool is_folder(const found_entry& entry) {
  return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_dot_folder(const found_entry& entry) {
  return is_folder(entry) && (entry.name == "." || entry.name == "..");
}

bool is_link(const found_entry& entry) {
  return (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool remove_folder(const narrow_string& path, bool wide) {
  const platform::syscall_table& sys = platform::syscalls();
  if (wide) return sys.RemoveDirectoryW(utf8_to_utf16(path.c_str()).c_str()) != FALSE;
  return sys.RemoveDirectoryA(path.c_str()) != FALSE;
}

bool delete_file(const narrow_string& path, bool wide) {
  const platform::syscall_table& sys = platform::syscalls();
  if (wide) return sys.DeleteFileW(utf8_to_utf16(path.c_str()).c_str()) != FALSE;
  return sys.DeleteFileA(path.c_str()) != FALSE;
}

bool delete_entry(const narrow_string& folder, const found_entry& entry, bool wide) {
  const narrow_string path = folder + '\\' + entry.name;
  if (!is_folder(entry)) return delete_file(path, wide);
  if (is_link(entry)) return remove_folder(path, wide);
  return remove_directory_tree(path, wide);
}

}  // namespace

bool delete_directory_contents(const narrow_string& path, bool wide) try {
  listing contents(path, wide);
  if (!contents.started()) return true;
  found_entry entry;
  while (contents.next(entry)) {
    if (is_dot_folder(entry)) continue;
    if (!delete_entry(path, entry, wide)) return false;
  }
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

bool remove_directory_tree(const narrow_string& path, bool wide) try {
  return delete_directory_contents(path, wide) && remove_folder(path, wide);
} catch (const std::bad_alloc&) {
  return false;
}

bool is_directory_empty(const narrow_string& path, bool wide) try {
  listing contents(path, wide);
  found_entry entry;
  while (contents.started() && contents.next(entry)) {
    if (!is_dot_folder(entry)) return false;
  }
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace idmint
