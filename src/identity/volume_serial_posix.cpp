// GetVolumeInformationA on POSIX systems: whatever root is asked for, the
// serial number of the filesystem that holds "/", its 64-bit filesystem id
// folded to 32 bits. It stays the same across boots for the same filesystem.
// Only the serial and an empty volume name are written.
#include "platform/syscalls.h"

#include <sys/statvfs.h>

#include <cstdint>

namespace idmint::posix {

BOOL GetVolumeInformationA(LPCSTR, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
                           LPDWORD, LPDWORD, LPSTR, DWORD) {
  struct statvfs info;
  if (::statvfs("/", &info) != 0) return FALSE;
  const std::uint64_t id = static_cast<std::uint64_t>(info.f_fsid);
  const auto folded = static_cast<DWORD>(id ^ (id >> 32));
  // A zero id means the filesystem has none to give.
  if (folded == 0) return FALSE;
  if (serial != nullptr) *serial = folded;
  if (volume_name != nullptr && volume_name_size > 0) volume_name[0] = '\0';
  return TRUE;
}

}  // namespace idmint::posix
