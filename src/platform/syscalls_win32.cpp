#include "platform/syscalls.h"

#include "platform/processor_features.h"

#include <bcrypt.h>

#include <ctime>
#include <cstdlib>

namespace idmint::platform {
namespace {

std::int64_t time64_call(std::int64_t* now) {
  return _time64(now);
}
void srand_call(unsigned int seed) {
  ::srand(seed);
}
int rand_call() {
  return ::rand();
}
// The documented source for random bytes; RtlGenRandom's own page says it
// may go away and points here.
bool read_entropy_call(void* buffer, std::size_t size) {
  if (size > 0xFFFFFFFFu) return false;
  return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer),
                                          static_cast<ULONG>(size),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

syscall_table make_defaults() {
  return {
      ::GetAdaptersInfo,
      ::GetVolumeInformationA,
      ::SHGetSpecialFolderPathA,
      ::GetFileAttributesA,
      ::CreateDirectoryA,
      ::GetPrivateProfileStringA,
      ::WritePrivateProfileStringA,
      time64_call,
      srand_call,
      rand_call,
      read_entropy_call,
      ::LookupAccountNameA,
      ::GetFileSecurityA,
      ::GetFileSecurityW,
      ::SetFileSecurityA,
      ::SetFileSecurityW,
      ::InitializeCriticalSection,
      ::EnterCriticalSection,
      ::LeaveCriticalSection,
      ::DeleteCriticalSection,
      ::IsBadCodePtr,
      ::VirtualQuery,
      ::GetModuleFileNameA,
      ::LoadLibraryA,
      ::GetProcAddress,
      ::FreeLibrary,
      ::FindResourceA,
      ::GetLastError,
      detect_processor_features,
      ::RegOpenKeyExA,
      ::RegCreateKeyExA,
      ::RegQueryValueExA,
      ::RegQueryValueExW,
      ::RegSetValueExA,
      ::RegSetValueExW,
      ::RegCloseKey,
      // System information queries.
      ::OpenSCManagerA,
      ::LockServiceDatabase,
      ::UnlockServiceDatabase,
      ::CloseServiceHandle,
      ::WSASocketA,
      ::WSAIoctl,
      ::closesocket,
      ::GetFileVersionInfoSizeA,
      ::GetFileVersionInfoA,
      ::VerQueryValueA,
      ::GetModuleHandleA,
      ::GetUserNameA,
      ::GetVersionExA,
      ::GlobalMemoryStatus,
      ::GetSystemDefaultLangID,
      ::GetSystemMetrics,
      ::CreateDirectoryW,
      ::GetFileAttributesW,
      ::FindFirstFileA,
      ::FindFirstFileW,
      ::FindNextFileA,
      ::FindNextFileW,
      ::FindClose,
      ::DeleteFileA,
      ::DeleteFileW,
      ::RemoveDirectoryA,
      ::RemoveDirectoryW,
  };
}

}  // namespace

// Function-local statics: global objects of other files (the module's lock)
// call through the table while the module is still being initialised.
const syscall_table& default_syscalls() {
  static const syscall_table defaults = make_defaults();
  return defaults;
}

syscall_table& syscalls() {
  static syscall_table live = default_syscalls();
  return live;
}

void restore_syscalls() {
  syscalls() = default_syscalls();
}

}  // namespace idmint::platform
