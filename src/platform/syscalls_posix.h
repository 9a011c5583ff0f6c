// The platform seam on POSIX systems: the same table of services as on
// Windows, with the same member names and argument lists for every service the
// portable code uses. The defaults are the stand-ins of namespace
// idmint::posix, each documented where it is defined.
//
// Tests replace single entries and put the defaults back with
// restore_syscalls(); production code only ever calls through the table.
#pragma once

#include "platform/system_types.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include <cstdint>

// Module loading: an exported function as found by name, and a found resource.
using FARPROC = void (*)();
using HRSRC = void*;

struct ifaddrs;
struct dl_phdr_info;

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
  // The kernel's random bytes (getrandom): true when all `size` were given.
  // Never blocks: before the kernel's pool is ready it gives what it has.
  bool (*read_entropy)(void* buffer, std::size_t size);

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
  // Registry: keys opened and created by path, values queried and set, in
  // the narrow and the wide forms, over the SQLite stores of
  // registry_store_posix.h (HKEY_CURRENT_USER per user, the other roots in
  // one machine-wide store); the status is the Windows error code a caller
  // would see there.
  LSTATUS(WINAPI* RegOpenKeyExA)
  (HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
  LSTATUS(WINAPI* RegCreateKeyExA)
  (HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options, REGSAM access,
   LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
  LSTATUS(WINAPI* RegQueryValueExA)
  (HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
  LSTATUS(WINAPI* RegQueryValueExW)
  (HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
  LSTATUS(WINAPI* RegSetValueExA)
  (HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
  LSTATUS(WINAPI* RegSetValueExW)
  (HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
  LSTATUS(WINAPI* RegCloseKey)(HKEY key);

  // System information queries, in the Windows shapes where the portable code
  // calls them: the service manager's lock (the right to manage services),
  // version blocks (an ELF note of our own), the user, the system's release,
  // memory, language and screen (getpwuid_r, uname, sysinfo, the locale, DRM).
  // The interface list is getifaddrs itself, loaded objects are
  // dl_iterate_phdr itself, and drm_class_folder names the folder the screen
  // query reads (/sys/class/drm).
  SC_HANDLE (*OpenSCManagerA)(LPCSTR machine, LPCSTR database, DWORD access);
  SC_LOCK (*LockServiceDatabase)(SC_HANDLE manager);
  BOOL (*UnlockServiceDatabase)(SC_LOCK lock);
  BOOL (*CloseServiceHandle)(SC_HANDLE handle);
  int (*getifaddrs)(struct ifaddrs** list);
  void (*freeifaddrs)(struct ifaddrs* list);
  DWORD (*GetFileVersionInfoSizeA)(LPCSTR path, LPDWORD handle);
  BOOL (*GetFileVersionInfoA)(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
  BOOL (*VerQueryValueA)(LPCVOID block, LPCSTR sub_block, LPVOID* value, PUINT size);
  int (*dl_iterate_phdr)(int (*callback)(struct dl_phdr_info* info, size_t size, void* data),
                         void* data);
  BOOL (*GetUserNameA)(LPSTR name, LPDWORD size);
  BOOL (*GetVersionExA)(LPOSVERSIONINFOA info);
  void (*GlobalMemoryStatus)(LPMEMORYSTATUS status);
  LANGID (*GetSystemDefaultLangID)();
  int (*GetSystemMetrics)(int index);
  const char* (*drm_class_folder)();
  // The folder the signs of a cloned machine are read below ("" for the
  // root: /etc/machine-id, /dev/vmgenid, /sys/bus/acpi).
  const char* (*system_files_root)();

  // Module paths and folder trees. The module queries in the Windows shapes:
  // IsBadCodePtr answers whether a byte can be read there without touching
  // it; VirtualQuery gives as allocation base the base of the loaded object
  // that maps the address (dladdr), null outside every object; a module
  // handle here is such a base, and GetModuleFileNameA names the object
  // loaded there, the main program (null or its base) by its real path
  // (/proc/self/exe). The folder calls take UTF-16 in the W forms and give
  // the kernel its UTF-8. Trees are walked by descriptor, never through a
  // link: open_directory_at opens a folder below another (openat with
  // O_DIRECTORY | O_NOFOLLOW, then fdopendir), and the rest are the POSIX
  // calls themselves.
  BOOL (*IsBadCodePtr)(FARPROC address);
  SIZE_T (*VirtualQuery)(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size);
  DWORD (*GetModuleFileNameA)(HMODULE module, LPSTR path, DWORD size);
  BOOL (*CreateDirectoryW)(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
  DWORD (*GetFileAttributesW)(LPCWSTR path);
  DIR* (*open_directory_at)(int folder, const char* name);
  struct dirent* (*readdir)(DIR* listing);
  int (*closedir)(DIR* listing);
  int (*fstatat)(int folder, const char* name, struct stat* info, int flags);
  int (*unlinkat)(int folder, const char* name, int flags);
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
bool read_entropy(void* buffer, std::size_t size);
int lookup_group(const char* name, gid_t* gid);
int read_access_lists(const char* path, void** access, void** inherited);
int write_access_lists(const char* path, void* access, void* inherited);
int replace_file(int folder, const char* from, const char* to);
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

HMODULE LoadLibraryA(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
DWORD GetLastError();
// What GetLastError reads next on this thread.
void set_last_error(DWORD error);

BOOL IsBadCodePtr(FARPROC address);
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
DWORD GetFileAttributesW(LPCWSTR path);
DIR* open_directory_at(int folder, const char* name);
struct dirent* readdir(DIR* listing);
int closedir(DIR* listing);
int fstatat(int folder, const char* name, struct stat* info, int flags);
int unlinkat(int folder, const char* name, int flags);

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                        LPDWORD disposition);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
LSTATUS RegCloseKey(HKEY key);

SC_HANDLE OpenSCManagerA(LPCSTR machine, LPCSTR database, DWORD access);
SC_LOCK LockServiceDatabase(SC_HANDLE manager);
BOOL UnlockServiceDatabase(SC_LOCK lock);
BOOL CloseServiceHandle(SC_HANDLE handle);
int getifaddrs(struct ifaddrs** list);
void freeifaddrs(struct ifaddrs* list);
DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* value, PUINT size);
int dl_iterate_phdr(int (*callback)(struct dl_phdr_info* info, size_t size, void* data),
                    void* data);
BOOL GetUserNameA(LPSTR name, LPDWORD size);
BOOL GetVersionExA(LPOSVERSIONINFOA info);
void GlobalMemoryStatus(LPMEMORYSTATUS status);
LANGID GetSystemDefaultLangID();
int GetSystemMetrics(int index);
const char* drm_class_folder();
const char* system_files_root();

}  // namespace idmint::posix
