#include "system/info/system_info.h"

#include "platform/syscalls.h"
#include "text/numbers/decimal_text.h"

#include <cstring>

namespace idmint {
namespace {

constexpr DWORD platform_windows_9x = 1;
constexpr BYTE product_workstation = 1;

std::int32_t os_kind_of(const OSVERSIONINFOEXA& record) {
  const DWORD major = record.dwMajorVersion;
  const DWORD minor = record.dwMinorVersion;
  if (record.dwPlatformId == linux_platform_id) return os_kind_linux;
  if (major == 4) {
    if (minor == 0) return record.dwPlatformId == platform_windows_9x ? 0 : 3;
    if (minor == 10) return 1;
    if (minor == 90) return 2;
    return -1;
  }
  if (major == 5) {
    if (minor == 0) return 4;
    return minor == 1 ? 5 : 6;
  }
  if (major == 6) {
    if (record.wProductType != product_workstation) return 9;
    return minor == 0 ? 7 : 8;
  }
  return major > 6 ? 10 : -1;
}

}  // namespace

bool read_os_version(os_info& info) {
  OSVERSIONINFOEXA record;
  std::memset(&record, 0, sizeof(record));
  record.dwOSVersionInfoSize = sizeof(record);
  if (!platform::syscalls().GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&record)))
    return false;

  info.os_kind = os_kind_of(record);
  info.service_pack.assign(record.szCSDVersion,
                           ::strnlen(record.szCSDVersion, sizeof(record.szCSDVersion)));
  narrow_string code = "M";
  code += number_to_string(static_cast<unsigned int>(record.dwMajorVersion));
  code += 'm';
  code += number_to_string(static_cast<unsigned int>(record.dwMinorVersion));
  code += 'B';
  code += number_to_string(static_cast<unsigned int>(record.dwBuildNumber));
  code += 'P';
  code += number_to_string(static_cast<unsigned int>(record.dwPlatformId));
  info.version_code = code;
  return true;
}

}  // namespace idmint
