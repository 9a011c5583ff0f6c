// The system's release on POSIX systems: uname(2). The kernel release's first
// three numbers are major, minor and build ("6.1.0-18-amd64" gives 6, 1, 0);
// the platform is linux_platform_id and the service-pack text is the kernel's
// version text (its build description), cut to the record's 127 characters.
#include "platform/syscalls.h"
#include "system/info/system_info.h"

#include <sys/utsname.h>

#include <cstring>

namespace idmint::posix {
namespace {

constexpr DWORD base_record_size = 148;

// The number at text, stopping at the first non-digit; saturates at DWORD's top.
DWORD take_number(const char*& text) {
  DWORD value = 0;
  while (*text >= '0' && *text <= '9') {
    const DWORD digit = static_cast<DWORD>(*text - '0');
    value = value > (0xFFFFFFFFu - digit) / 10 ? 0xFFFFFFFFu : value * 10 + digit;
    ++text;
  }
  return value;
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr) return FALSE;
  const DWORD size = info->dwOSVersionInfoSize;
  if (size != base_record_size && size != sizeof(OSVERSIONINFOEXA)) return FALSE;
  utsname names;
  if (::uname(&names) != 0) return FALSE;

  OSVERSIONINFOEXA record;
  std::memset(&record, 0, sizeof(record));
  record.dwOSVersionInfoSize = size;
  const char* release = names.release;
  DWORD* parts[] = {&record.dwMajorVersion, &record.dwMinorVersion, &record.dwBuildNumber};
  for (DWORD* part : parts) {
    *part = take_number(release);
    if (*release != '.') break;
    ++release;
  }
  record.dwPlatformId = linux_platform_id;
  std::strncpy(record.szCSDVersion, names.version, sizeof(record.szCSDVersion) - 1);
  record.wProductType = VER_NT_WORKSTATION;
  std::memcpy(info, &record, size);
  return TRUE;
}

}  // namespace idmint::posix
