#include "system/info/file_version.h"

#include "platform/syscalls.h"
#include "text/numbers/decimal_text.h"

#include <initializer_list>
#include <new>

namespace idmint {

bool read_file_version(const char* path, std::uint16_t& major, std::uint16_t& minor,
                       std::uint16_t& build, std::uint16_t& revision) {
  const platform::syscall_table& sys = platform::syscalls();
  DWORD handle = 0;
  const DWORD size = sys.GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return false;

  // One spare byte, as the block's readers have always been given.
  char* block = new (std::nothrow) char[static_cast<std::size_t>(size) + 1];
  if (block == nullptr) return false;
  bool found = false;
  LPVOID fixed = nullptr;
  UINT fixed_size = 0;
  if (sys.GetFileVersionInfoA(path, 0, size, block) &&
      sys.VerQueryValueA(block, "\\", &fixed, &fixed_size) && fixed != nullptr &&
      fixed_size >= sizeof(VS_FIXEDFILEINFO)) {
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    major = static_cast<std::uint16_t>(info->dwFileVersionMS >> 16);
    minor = static_cast<std::uint16_t>(info->dwFileVersionMS & 0xFFFFu);
    build = static_cast<std::uint16_t>(info->dwFileVersionLS >> 16);
    revision = static_cast<std::uint16_t>(info->dwFileVersionLS & 0xFFFFu);
    found = true;
  }
  delete[] block;
  return found;
}

narrow_string file_version_text(const char* path) {
  std::uint16_t major = 0, minor = 0, build = 0, revision = 0;
  if (!read_file_version(path, major, minor, build, revision)) return narrow_string();
  narrow_string text = number_to_string(major);
  for (const std::uint16_t part : {minor, build, revision}) {
    text += '.';
    text += number_to_string(part);
  }
  return text;
}

}  // namespace idmint
