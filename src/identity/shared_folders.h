// The machine-wide shared data folders: sub-folders of the common application
// data folder that every account of the machine uses.
//
// Each provider returns the folder's full path, ending in the platform's
// separator. With create true the missing folders on the way are made; when a
// provider had to make the base folder itself (the shell gave no folder and
// the fallback base is missing), it opens that base to the local users group,
// so the folders below inherit that access. Creation failures are not
// reported: the path comes back all the same and a later file operation in it
// fails.
//
// A folder below a fallback base that another account holds is not used
// (see fallback_folder_usable): the result is then empty, as below.
//
// Paths are built in a buffer of MAX_PATH characters. A path that would not
// fit (with its terminating zero) is never cut: the provider stops, creates
// nothing more and returns an empty string, which callers take as "no
// folder".
#pragma once

#include "platform/syscalls.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace idmint {

// A folder's path built in place: the folder text and its zero within
// MAX_PATH characters, and room past that for the name of a file in it, so a
// file's path needs no storage of its own.
class folder_path {
 public:
  folder_path() { clear(); }

  static constexpr std::size_t folder_room = MAX_PATH;
  static constexpr std::size_t file_name_room = 32;

  // Where the shell writes a folder of up to folder_room characters.
  char* data() { return text_; }
  const char* c_str() const { return text_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // A shell answer that filled the whole room has none left for its zero.
  bool terminated() const { return text_[folder_room - 1] == '\0'; }
  // Takes the length of what the shell wrote.
  void written();
  void assign(const char* text);
  void clear() {
    text_[0] = '\0';
    text_[folder_room - 1] = '\0';
    size_ = 0;
  }

  // Adds the separator and name; false (text unchanged) when the folder and
  // its zero would not fit folder_room.
  bool append_name(std::string_view name) { return append(name, folder_room); }
  // The final separator. Same limit as append_name.
  bool append_separator() { return append_name(std::string_view()); }
  // Adds the separator and the name of a file; false (text unchanged) when
  // it does not fit file_name_room.
  bool append_file_name(std::string_view name) { return append(name, sizeof text_); }

 private:
  // Inline, so a literal name is copied by its known length.
  bool append(std::string_view name, std::size_t limit) {
    // A local length: the character writes cannot make it be read again.
    const std::size_t size = size_;
    if (size + 1 + name.size() >= limit) return false;
    text_[size] = platform::path_separator;
    if (!name.empty()) std::memcpy(text_ + size + 1, name.data(), name.size());
    text_[size + 1 + name.size()] = '\0';
    size_ = size + 1 + name.size();
    return true;
  }

  // Zero where a reader or terminated() can look before a write.
  alignas(platform::call_buffer_alignment) char text_[folder_room + file_name_room];
  std::size_t size_ = 0;
};

// base\QuorlanVideo\TarvexPlayer9\TarvexNC\ ; fallback base: temp_folder_base().
narrow_string player_nc_folder(bool create);
// base\Tarvex\ ; fallback base: root_folder_base().
narrow_string product_folder(bool create);
// base\Persist\ ; fallback base: root_folder_base().
narrow_string persist_folder(bool create);
// The same in `path`; false, and `path` empty, when there is no folder.
bool persist_folder(bool create, folder_path& path);
// The same through a seam table the caller already has.
bool persist_folder(const platform::syscall_table& sys, bool create, folder_path& path);
// base\QuorlanVideo\TarvexPlayer9\TarvexMediaQL9\ ; creates nothing. When the
// shell gives no folder the base is root_folder_base(), as for the others.
narrow_string player_media_folder();

}  // namespace idmint
