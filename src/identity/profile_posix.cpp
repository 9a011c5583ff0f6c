// The Windows profile functions on POSIX, over profile_text.
//
// A missing file, section or key gives the default (trailing spaces removed,
// "" for none); the count returned is of the characters copied, cut to
// size - 1 as on Windows. The file is reached through safe_paths_posix: what
// is not a regular file of one name (a link, a FIFO, a folder, a hard link)
// reads as missing and is never read, written through or copied from, and no
// open blocks. A value ends at a zero byte. A file is read in 64 KiB blocks
// of whole lines through one buffer, up to the block that decides. Files above
// 64 MiB read as missing and are not rewritten: no profile file is that large, and reading
// one would hold the caller for long. The file is read, not mapped: another
// account that can write it could truncate it under a mapping and kill the
// reader.
//
// A write never leaves a torn file: the new text goes to a file of our own
// (unnamed where the file system allows, O_EXCL otherwise) with mode 0664, so
// an inherited access list gives its group entries read and write; it is
// flushed to disk and renamed over the old name. An unnamed file that has no
// old one to replace takes the name directly. Temporaries of our naming left
// by a killed writer ("<name>.XXXXXX", no longer locked by their writer) are
// removed by the next write. Writing a value that is already stored changes
// nothing. A null value deletes the key's entry, as on Windows; deleting what
// is not there, a missing file included, changes nothing and succeeds. Not
// supported here, and failed (FALSE, or 0 with an empty buffer): the lists of
// sections or keys (a null section or key), the deletion of a whole section
// (a null key); names or values that would break the file (see
// profile_storable).
#include "identity/profile_text.h"
#include "system/access/safe_paths_posix.h"
#include "platform/syscalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace idmint::posix {
namespace {

constexpr std::size_t largest_file = 64u << 20;
constexpr mode_t file_mode = 0664;
constexpr std::size_t suffix_length = 6;  // after "<name>."
constexpr int name_attempts = 16;

std::string_view without_trailing_spaces(const char* text) {
  std::string_view view = text != nullptr ? std::string_view(text) : std::string_view();
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  return view;
}

// The value is text: it ends at a zero byte, as Wine's functions end it.
DWORD copy_out(std::string_view text, LPSTR buffer, DWORD size) {
  text = text.substr(0, text.find('\0'));
  const std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
  if (count != 0) std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

bool write_all(int fd, std::string_view content) {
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

// "<leaf>." and six random letters or digits.
narrow_string temporary_name(std::string_view leaf) {
  static constexpr char symbols[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char noise[suffix_length] = {};
  if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (std::size_t i = 0; i < suffix_length; ++i)
      noise[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  narrow_string name(leaf.data(), leaf.size());
  name += '.';
  for (unsigned char byte : noise) name += symbols[byte % (sizeof symbols - 1)];
  return name;
}

bool is_temporary_of(std::string_view name, std::string_view leaf) {
  if (name.size() != leaf.size() + 1 + suffix_length || name.substr(0, leaf.size()) != leaf ||
      name[leaf.size()] != '.') {
    return false;
  }
  for (char c : name.substr(leaf.size() + 1)) {
    const bool symbol = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!symbol) return false;
  }
  return true;
}

// A temporary whose writer is gone holds no lock: writers keep theirs from
// before the file has a name until it has its final one.
void remove_stale_temporaries(int folder, std::string_view leaf) {
  DIR* entries = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (entries == nullptr) return;
  while (const dirent* entry = ::readdir(entries)) {
    if (!is_temporary_of(entry->d_name, leaf)) continue;
    unique_fd file;
    std::size_t size = 0;
    if (open_regular(folder, entry->d_name, file, size) != 0) continue;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat opened, named;
    if (::fstat(file.get(), &opened) == 0 &&
        ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// The new file, locked, not yet named (`name` empty) where O_TMPFILE works.
// A named temporary can be opened by the group between its creation and our
// lock: one that another process locked first is given up, never waited on.
unique_fd create_temporary(int folder, std::string_view leaf, bool unnamed, narrow_string& name) {
  name.clear();
  unique_fd file(unnamed ? ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, file_mode) : -1);
  if (file.get() >= 0 && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0) return file;
  file.reset();
  for (int attempt = 0; attempt < name_attempts; ++attempt) {
    name = temporary_name(leaf);
    file.reset(::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                        file_mode));
    if (file.get() < 0) {
      if (errno != EEXIST) break;
      continue;
    }
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) return file;
    ::unlinkat(folder, name.c_str(), 0);
    file.reset();
  }
  name.clear();
  return file;
}

// Gives the unnamed file `fd` the name `target` in `folder`.
bool link_unnamed(int fd, int folder, const char* target) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, self, folder, target, AT_SYMLINK_FOLLOW) == 0;
}

// Names the written file `leaf`: directly when there is no old entry, else
// through a temporary name and a rename over the old entry.
bool put_in_place(int fd, int folder, std::string_view leaf, narrow_string& name) {
  const narrow_string final_name(leaf.data(), leaf.size());
  if (name.empty()) {
    if (link_unnamed(fd, folder, final_name.c_str())) return true;
    if (errno != EEXIST) return false;
    for (int attempt = 0; name.empty() && attempt < name_attempts; ++attempt) {
      name = temporary_name(leaf);
      if (!link_unnamed(fd, folder, name.c_str())) {
        if (errno != EEXIST) return false;
        name.clear();
      }
    }
    if (name.empty()) return false;
  }
  if (platform::syscalls().replace_file(folder, name.c_str(), final_name.c_str()) == 0) {
    return true;
  }
  ::unlinkat(folder, name.c_str(), 0);
  return false;
}

bool write_and_place(int folder, std::string_view leaf, std::string_view content, bool unnamed) {
  narrow_string name;
  unique_fd file = create_temporary(folder, leaf, unnamed, name);
  if (file.get() < 0) return false;
  if (!write_all(file.get(), content) || ::fsync(file.get()) != 0) {
    if (!name.empty()) ::unlinkat(folder, name.c_str(), 0);
    return false;
  }
  return put_in_place(file.get(), folder, leaf, name);
}

// An unnamed file that cannot be given a name (no /proc, for one) is
// written again under a name of its own.
bool replace_content(int folder, std::string_view leaf, std::string_view content) {
  if (!write_and_place(folder, leaf, content, true) &&
      !write_and_place(folder, leaf, content, false)) {
    return false;
  }
  // The new name is made durable too; a folder that cannot be synced does
  // not undo a replacement that has already happened.
  ::fsync(folder);
  return true;
}

// Only the first section of a name and its first entry of a key count, and
// each line stands alone: a file is read in blocks of whole lines through one
// buffer, and reading stops at the answer, so a long file takes no more
// memory than a block (no fresh pages to fault in) and is read once. A line
// longer than a block is read with the whole file.
constexpr std::size_t block_size = 64u << 10;

enum class block_lookup { found, missing, line_too_long };

// Up to `room` bytes, fewer only at the end of the file.
bool read_up_to(int fd, char* into, std::size_t room, std::size_t& got) {
  got = 0;
  while (got < room) {
    const ssize_t now = ::read(fd, into + got, room - got);
    if (now == 0) break;
    if (now < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(now);
  }
  return true;
}

// The value is copied out while the block holds it. At most file_size bytes
// are read, so a file that grows meanwhile cannot hold the caller.
block_lookup lookup_in_blocks(int fd, std::size_t file_size, LPCSTR section, LPCSTR key,
                              LPSTR buffer, DWORD size, DWORD& copied) {
  std::size_t room = file_size < block_size ? file_size : block_size;
  file_content block;
  // Without storage for a whole block, the content's own buffer serves: an
  // entry must never read as missing for lack of storage, or the product
  // code it holds would be drawn again and replaced.
  if (!block.allocate(room)) {
    room = file_content::inline_size;
    if (!block.allocate(room)) return block_lookup::missing;
  }
  char* const data = block.data();
  profile_piece_state state = profile_piece_state::looking_for_section;
  std::size_t kept = 0, left = file_size;
  for (;;) {
    std::size_t got = 0;
    const std::size_t wanted = std::min(room - kept, left);
    if (!read_up_to(fd, data + kept, wanted, got)) return block_lookup::missing;
    left -= got;
    const bool last = got < wanted || left == 0;
    const std::string_view text(data, kept + got);
    std::size_t whole = text.size();
    if (!last) {
      const std::size_t line_end = text.find_last_of("\r\n");
      if (line_end == std::string_view::npos) return block_lookup::line_too_long;
      whole = line_end + 1;
    }
    std::string_view value;
    if (profile_lookup_piece(text.substr(0, whole), section, key, state, value)) {
      copied = copy_out(value, buffer, size);
      return block_lookup::found;
    }
    if (last || state == profile_piece_state::done) return block_lookup::missing;
    kept = text.size() - whole;
    std::memmove(data, data + whole, kept);
  }
}

bool lookup_in_whole_file(int fd, std::size_t file_size, LPCSTR section, LPCSTR key, LPSTR buffer,
                          DWORD size, DWORD& copied) {
  file_content whole;
  std::string_view value;
  if (::lseek(fd, 0, SEEK_SET) != 0 || read_whole(fd, file_size, largest_file, whole) != 0 ||
      !profile_lookup(whole.text(), section, key, value)) {
    return false;
  }
  copied = copy_out(value, buffer, size);
  return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer,
                               DWORD size, LPCSTR file) {
  if (buffer == nullptr || size == 0) return 0;
  if (section == nullptr || key == nullptr) return copy_out({}, buffer, size);
  if (file != nullptr) {
    unique_fd opened;
    std::size_t file_size = 0;
    if (open_regular(file, opened, file_size) == 0 && file_size <= largest_file) {
      DWORD copied = 0;
      const block_lookup found =
          lookup_in_blocks(opened.get(), file_size, section, key, buffer, size, copied);
      if (found == block_lookup::found ||
          (found == block_lookup::line_too_long &&
           lookup_in_whole_file(opened.get(), file_size, section, key, buffer, size, copied))) {
        return copied;
      }
    }
  }
  return copy_out(without_trailing_spaces(default_text), buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file) {
  if (section == nullptr || key == nullptr || file == nullptr) return FALSE;
  const bool removal = text == nullptr;
  if (!profile_storable(section, key, removal ? "" : text)) return FALSE;
  try {
    std::string_view leaf;
    const unique_fd folder = open_parent(file, leaf);
    if (folder.get() < 0) return FALSE;
    remove_stale_temporaries(folder.get(), leaf);
    unique_fd opened;
    std::size_t file_size = 0;
    file_content old;
    const int error = open_regular(folder.get(), leaf, opened, file_size);
    if (error != 0 && error != ENOENT) return FALSE;
    if (error == 0 && read_whole(opened.get(), file_size, largest_file, old) != 0) return FALSE;
    if (removal && error == ENOENT) return TRUE;
    const narrow_string updated = removal ? profile_remove(old.text(), section, key)
                                          : profile_update(old.text(), section, key, text);
    if (error == 0 && std::string_view(updated) == old.text()) return TRUE;
    return replace_content(folder.get(), leaf, updated) ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

int replace_file(int folder, const char* from, const char* to) {
  return ::renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

}  // namespace idmint::posix
