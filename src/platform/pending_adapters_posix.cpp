// Placeholder until the adapter and volume stand-ins land.
#include "platform/syscalls.h"
namespace idmint::posix {
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO, PULONG) { return ERROR_NOT_SUPPORTED; }
BOOL GetVolumeInformationA(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD) {
  return FALSE;
}
}  // namespace idmint::posix
