#include "platform/syscalls.h"

#include "platform/processor_features.h"

namespace idmint::platform {
namespace {

constexpr syscall_table make_defaults() {
  return {
      posix::GetAdaptersInfo,
      posix::GetVolumeInformationA,
      posix::SHGetSpecialFolderPathA,
      posix::GetFileAttributesA,
      posix::CreateDirectoryA,
      posix::GetPrivateProfileStringA,
      posix::WritePrivateProfileStringA,
      posix::time64,
      posix::srand,
      posix::rand,
      posix::read_entropy,
      posix::lookup_group,
      posix::read_access_lists,
      posix::write_access_lists,
      posix::replace_file,
      posix::InitializeCriticalSection,
      posix::EnterCriticalSection,
      posix::LeaveCriticalSection,
      posix::DeleteCriticalSection,
      posix::LoadLibraryA,
      posix::GetProcAddress,
      posix::FreeLibrary,
      posix::FindResourceA,
      posix::GetLastError,
      detect_processor_features,
      posix::RegOpenKeyExA,
      posix::RegCreateKeyExA,
      posix::RegQueryValueExA,
      posix::RegQueryValueExW,
      posix::RegSetValueExA,
      posix::RegSetValueExW,
      posix::RegCloseKey,
      // System information queries.
      posix::OpenSCManagerA,
      posix::LockServiceDatabase,
      posix::UnlockServiceDatabase,
      posix::CloseServiceHandle,
      posix::getifaddrs,
      posix::freeifaddrs,
      posix::GetFileVersionInfoSizeA,
      posix::GetFileVersionInfoA,
      posix::VerQueryValueA,
      posix::dl_iterate_phdr,
      posix::GetUserNameA,
      posix::GetVersionExA,
      posix::GlobalMemoryStatus,
      posix::GetSystemDefaultLangID,
      posix::GetSystemMetrics,
      posix::drm_class_folder,
      posix::system_files_root,
      posix::IsBadCodePtr,
      posix::VirtualQuery,
      posix::GetModuleFileNameA,
      posix::CreateDirectoryW,
      posix::GetFileAttributesW,
      posix::open_directory_at,
      posix::readdir,
      posix::closedir,
      posix::fstatat,
      posix::unlinkat,
  };
}

// Both tables are constant-initialised: global objects of other files (the
// module's lock) call through the table while the module is still being
// initialised, and a call finds it ready without a guard to test.
constexpr syscall_table defaults = make_defaults();
syscall_table live = defaults;

}  // namespace

const syscall_table& default_syscalls() {
  return defaults;
}

syscall_table& syscalls() {
  return live;
}

}  // namespace idmint::platform
