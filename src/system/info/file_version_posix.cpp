// Version blocks on POSIX systems: the project's shared objects carry their
// file version in an ELF note (owner "idmint", type 1, four 16-bit numbers;
// see file_version_note.c.in). The version block the Windows-shaped calls
// hand out is the fixed version record alone, built from that note.
#include "platform/syscalls.h"
#include "system/info/loaded_objects_posix.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace idmint::posix {
namespace {

constexpr char note_owner[] = "idmint";
constexpr GElf_Word note_type_file_version = 1;
constexpr std::size_t note_descriptor_size = 8;
constexpr DWORD fixed_record_signature = 0xFEEF04BDu;
constexpr DWORD fixed_record_structure_version = 0x00010000u;

// A name without folder means a loaded object of that name first, as the
// Windows search looks at loaded modules before the folders.
narrow_string resolve(const char* path) {
  if (std::strchr(path, '/') == nullptr) {
    narrow_string loaded = loaded_object_path(path);
    if (!loaded.empty()) return loaded;
  }
  return narrow_string(path);
}

std::uint16_t read_16(const unsigned char* bytes, bool little_endian) {
  return little_endian ? static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8))
                       : static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

bool find_note(Elf* elf, std::uint16_t (&version)[4]) {
  const char* ident = elf_getident(elf, nullptr);
  if (ident == nullptr) return false;
  const bool little_endian = ident[EI_DATA] == ELFDATA2LSB;
  Elf_Scn* section = nullptr;
  while ((section = elf_nextscn(elf, section)) != nullptr) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_NOTE) continue;
    Elf_Data* data = elf_getdata(section, nullptr);
    if (data == nullptr || data->d_buf == nullptr) continue;
    std::size_t offset = 0;
    GElf_Nhdr note;
    std::size_t name_at = 0;
    std::size_t descriptor_at = 0;
    while ((offset = gelf_getnote(data, offset, &note, &name_at, &descriptor_at)) > 0) {
      const char* base = static_cast<const char*>(data->d_buf);
      if (note.n_type != note_type_file_version || note.n_namesz != sizeof(note_owner) ||
          note.n_descsz != note_descriptor_size ||
          std::memcmp(base + name_at, note_owner, sizeof(note_owner)) != 0)
        continue;
      const unsigned char* descriptor =
          reinterpret_cast<const unsigned char*>(base + descriptor_at);
      for (int i = 0; i < 4; ++i) version[i] = read_16(descriptor + 2 * i, little_endian);
      return true;
    }
  }
  return false;
}

// The version note of the file at path. Links are followed, as the loader
// follows a library's name to its versioned file, but only a regular file is
// opened (checked before opening and again on the open file), and opening
// never blocks.
bool read_version_note(const char* path, std::uint16_t (&version)[4]) {
  if (path == nullptr) return false;
  static const bool library_ready = elf_version(EV_CURRENT) != EV_NONE;
  if (!library_ready) return false;
  const narrow_string file = resolve(path);
  struct stat named;
  if (::stat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  bool found = false;
  struct stat opened;
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino) {
    Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
    if (elf != nullptr) {
      found = elf_kind(elf) == ELF_K_ELF && find_note(elf, version);
      elf_end(elf);
    }
  }
  ::close(fd);
  return found;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
  if (handle != nullptr) *handle = 0;
  std::uint16_t version[4];
  return read_version_note(path, version) ? sizeof(VS_FIXEDFILEINFO) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
  std::uint16_t version[4];
  if (data == nullptr || size < sizeof(VS_FIXEDFILEINFO) || !read_version_note(path, version))
    return FALSE;
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = fixed_record_signature;
  fixed.dwStrucVersion = fixed_record_structure_version;
  fixed.dwFileVersionMS = (DWORD{version[0]} << 16) | version[1];
  fixed.dwFileVersionLS = (DWORD{version[2]} << 16) | version[3];
  fixed.dwProductVersionMS = fixed.dwFileVersionMS;
  fixed.dwProductVersionLS = fixed.dwFileVersionLS;
  std::memcpy(data, &fixed, sizeof(fixed));
  return TRUE;
}

// The block holds the fixed record only, so the root is the one sub-block.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* value, PUINT size) {
  if (block == nullptr || sub_block == nullptr || value == nullptr || size == nullptr ||
      std::strcmp(sub_block, "\\") != 0)
    return FALSE;
  DWORD signature = 0;
  std::memcpy(&signature, block, sizeof(signature));
  if (signature != fixed_record_signature) return FALSE;
  *value = const_cast<void*>(block);
  *size = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

}  // namespace idmint::posix
