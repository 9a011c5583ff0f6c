// The platform seam on POSIX systems: the same table of services as on
// Windows, with the same member names and argument lists for every service the
// portable code uses. The defaults are the stand-ins of namespace
// idmint::posix, each documented where it is defined.
//
// Tests replace single entries and put the defaults back with
// restore_syscalls(); production code only ever calls through the table.
#pragma once

#include "platform/system_types.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <cstdint>

// Module loading: an exported function as found by name, and a found resource.
using FARPROC = void (*)();
using HRSRC = void*;

namespace idmint::platform {

struct syscall_table {
  // Network adapters and the system volume.
  DWORD (*GetAdaptersInfo)(PIP_ADAPTER_INFO info, PULONG size);
  BOOL(*GetVolumeInformationA)
  (LPCSTR root, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
   LPDWORD max_component_length, LPDWORD flags, LPSTR fs_name, DWORD fs_name_size);

  // Folders and files.
  BOOL (*SHGetSpecialFolderPathA)(HWND owner, LPSTR path, int csidl, BOOL create);
  DWORD (*GetFileAttributesA)(LPCSTR path);
  BOOL (*CreateDirectoryA)(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);

  // Profile (INI) files.
  DWORD(*GetPrivateProfileStringA)
  (LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, DWORD size, LPCSTR file);
  BOOL (*WritePrivateProfileStringA)(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file);

  // Clock and pseudo-random draws of the runtime library.
  std::int64_t (*time64)(std::int64_t* now);
  void (*srand)(unsigned int seed);
  int (*rand)();

  // Shared data folders: the local group and the path's POSIX access lists
  // (acl_t). read gives the access list and, for a folder, its default list
  // (null for a file); the caller frees both with acl_free. write sets both,
  // or neither: a failure leaves the path's lists as they were. Each returns
  // 0 on success and an errno value on failure.
  int (*lookup_group)(const char* name, gid_t* gid);
  int (*read_access_lists)(const char* path, void** access, void** inherited);
  int (*write_access_lists)(const char* path, void* access, void* inherited);
  // Profile files: the final step of a replacement, a rename of `from` over
  // `to`, both in `folder` (renameat). 0 or an errno value.
  int (*replace_file)(int folder, const char* from, const char* to);

  // Critical sections.
  void (*InitializeCriticalSection)(LPCRITICAL_SECTION section);
  void (*EnterCriticalSection)(LPCRITICAL_SECTION section);
  void (*LeaveCriticalSection)(LPCRITICAL_SECTION section);
  void (*DeleteCriticalSection)(LPCRITICAL_SECTION section);

  // Module queries: the loaded object that holds an address (dladdr).
  int (*dladdr)(const void* address, Dl_info* info);

  // Module loading: a module file by path, an export by name, unloading
  // (dlopen with RTLD_NOW | RTLD_LOCAL, dlsym, dlclose). Module resources: the
  // lookup always fails with ERROR_RESOURCE_TYPE_NOT_FOUND, as a module file
  // here carries no resources; GetLastError reads the calling thread's last
  // error that these stand-ins set.
  HMODULE (*LoadLibraryA)(LPCSTR path);
  FARPROC (*GetProcAddress)(HMODULE module, LPCSTR name);
  BOOL (*FreeLibrary)(HMODULE module);
  HRSRC (*FindResourceA)(HMODULE module, LPCSTR name, LPCSTR type);
  DWORD (*GetLastError)();
  // Instruction set extensions (processor_feature flags) that the vector
  // paths may use; tests force a narrower set to run every path.
  std::uint32_t (*processor_features)();
};

syscall_table& syscalls();
const syscall_table& default_syscalls();
void restore_syscalls();

}  // namespace idmint::platform

// The stand-ins, defined beside the subsystem that uses each.
namespace idmint::posix {

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size);
BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
                           LPDWORD max_component_length, LPDWORD flags, LPSTR fs_name,
                           DWORD fs_name_size);
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
DWORD GetFileAttributesA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer,
                               DWORD size, LPCSTR file);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file);
std::int64_t time64(std::int64_t* now);
void srand(unsigned int seed);
int rand();
int lookup_group(const char* name, gid_t* gid);
int read_access_lists(const char* path, void** access, void** inherited);
int write_access_lists(const char* path, void* access, void* inherited);
int replace_file(int folder, const char* from, const char* to);
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
int dladdr(const void* address, Dl_info* info);

HMODULE LoadLibraryA(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
DWORD GetLastError();

}  // namespace idmint::posix
