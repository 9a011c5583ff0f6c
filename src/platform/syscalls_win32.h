// The platform seam on Windows: every system service the module uses, as a
// table of function pointers that starts out pointing at the real calls.
//
// Tests replace single entries (a fake adapter list, a failing write, a fixed
// clock) and put the defaults back with restore_syscalls(); production code
// only ever calls through the table. The same member names exist on every
// platform for the services the portable code uses.
#pragma once

#include "platform/system_types.h"

#include <cstddef>
#include <cstdint>

namespace idmint::platform {

struct syscall_table {
  // Network adapters and the system volume.
  DWORD(WINAPI* GetAdaptersInfo)(PIP_ADAPTER_INFO info, PULONG size);
  BOOL(WINAPI* GetVolumeInformationA)
  (LPCSTR root, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
   LPDWORD max_component_length, LPDWORD flags, LPSTR fs_name, DWORD fs_name_size);

  // Folders and files.
  BOOL(WINAPI* SHGetSpecialFolderPathA)(HWND owner, LPSTR path, int csidl, BOOL create);
  DWORD(WINAPI* GetFileAttributesA)(LPCSTR path);
  BOOL(WINAPI* CreateDirectoryA)(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);

  // Profile (INI) files.
  DWORD(WINAPI* GetPrivateProfileStringA)
  (LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, DWORD size, LPCSTR file);
  BOOL(WINAPI* WritePrivateProfileStringA)(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file);

  // Clock and pseudo-random draws of the runtime library.
  std::int64_t (*time64)(std::int64_t* now);
  void (*srand)(unsigned int seed);
  int (*rand)();
  // The system's preferred random-number generator (BCryptGenRandom): true
  // when all `size` bytes were given.
  bool (*read_entropy)(void* buffer, std::size_t size);

  // Account lookup and file security.
  BOOL(WINAPI* LookupAccountNameA)
  (LPCSTR system, LPCSTR account, PSID sid, LPDWORD sid_size, LPSTR domain, LPDWORD domain_size,
   PSID_NAME_USE use);
  BOOL(WINAPI* GetFileSecurityA)
  (LPCSTR path, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size,
   LPDWORD needed);
  BOOL(WINAPI* GetFileSecurityW)
  (LPCWSTR path, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size,
   LPDWORD needed);
  BOOL(WINAPI* SetFileSecurityA)
  (LPCSTR path, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);
  BOOL(WINAPI* SetFileSecurityW)
  (LPCWSTR path, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);

  // Critical sections.
  void(WINAPI* InitializeCriticalSection)(LPCRITICAL_SECTION section);
  void(WINAPI* EnterCriticalSection)(LPCRITICAL_SECTION section);
  void(WINAPI* LeaveCriticalSection)(LPCRITICAL_SECTION section);
  void(WINAPI* DeleteCriticalSection)(LPCRITICAL_SECTION section);

  // Module queries: which module holds an address, and its file.
  BOOL(WINAPI* IsBadCodePtr)(FARPROC address);
  SIZE_T(WINAPI* VirtualQuery)(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size);
  DWORD(WINAPI* GetModuleFileNameA)(HMODULE module, LPSTR path, DWORD size);

  // Module loading and module resources.
  HMODULE(WINAPI* LoadLibraryA)(LPCSTR path);
  FARPROC(WINAPI* GetProcAddress)(HMODULE module, LPCSTR name);
  BOOL(WINAPI* FreeLibrary)(HMODULE module);
  HRSRC(WINAPI* FindResourceA)(HMODULE module, LPCSTR name, LPCSTR type);
  DWORD(WINAPI* GetLastError)();
  // Instruction set extensions (processor_feature flags) that the vector
  // paths may use; tests force a narrower set to run every path.
  std::uint32_t (*processor_features)();
  // Registry: keys opened and created by path, values queried and set, in
  // the narrow and the wide forms.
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

  // System information queries: the service manager's lock, the IPv4
  // interface list, version blocks, loaded modules, the user, the system's
  // release, memory, language and screen.
  SC_HANDLE(WINAPI* OpenSCManagerA)(LPCSTR machine, LPCSTR database, DWORD access);
  SC_LOCK(WINAPI* LockServiceDatabase)(SC_HANDLE manager);
  BOOL(WINAPI* UnlockServiceDatabase)(SC_LOCK lock);
  BOOL(WINAPI* CloseServiceHandle)(SC_HANDLE handle);
  SOCKET(WINAPI* WSASocketA)
  (int family, int type, int protocol, LPWSAPROTOCOL_INFOA protocol_info, GROUP group, DWORD flags);
  int(WINAPI* WSAIoctl)(SOCKET socket, DWORD code, LPVOID in, DWORD in_size, LPVOID out,
                        DWORD out_size, LPDWORD returned, LPWSAOVERLAPPED overlapped,
                        LPWSAOVERLAPPED_COMPLETION_ROUTINE completion);
  int(WINAPI* closesocket)(SOCKET socket);
  DWORD(WINAPI* GetFileVersionInfoSizeA)(LPCSTR path, LPDWORD handle);
  BOOL(WINAPI* GetFileVersionInfoA)(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
  BOOL(WINAPI* VerQueryValueA)(LPCVOID block, LPCSTR sub_block, LPVOID* value, PUINT size);
  HMODULE(WINAPI* GetModuleHandleA)(LPCSTR name);
  BOOL(WINAPI* GetUserNameA)(LPSTR name, LPDWORD size);
  BOOL(WINAPI* GetVersionExA)(LPOSVERSIONINFOA info);
  void(WINAPI* GlobalMemoryStatus)(LPMEMORYSTATUS status);
  LANGID(WINAPI* GetSystemDefaultLangID)();
  int(WINAPI* GetSystemMetrics)(int index);

  // Module paths and folder trees: the wide creation, attribute query,
  // enumeration and removal calls beside the narrow ones above.
  BOOL(WINAPI* CreateDirectoryW)(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
  DWORD(WINAPI* GetFileAttributesW)(LPCWSTR path);
  HANDLE(WINAPI* FindFirstFileA)(LPCSTR pattern, LPWIN32_FIND_DATAA found);
  HANDLE(WINAPI* FindFirstFileW)(LPCWSTR pattern, LPWIN32_FIND_DATAW found);
  BOOL(WINAPI* FindNextFileA)(HANDLE listing, LPWIN32_FIND_DATAA found);
  BOOL(WINAPI* FindNextFileW)(HANDLE listing, LPWIN32_FIND_DATAW found);
  BOOL(WINAPI* FindClose)(HANDLE listing);
  BOOL(WINAPI* DeleteFileA)(LPCSTR path);
  BOOL(WINAPI* DeleteFileW)(LPCWSTR path);
  BOOL(WINAPI* RemoveDirectoryA)(LPCSTR path);
  BOOL(WINAPI* RemoveDirectoryW)(LPCWSTR path);
};

// The live table. Entries may be replaced at any time by tests.
syscall_table& syscalls();

// The table as the module starts out: the real system calls.
const syscall_table& default_syscalls();

// Puts every entry back to its default.
void restore_syscalls();

}  // namespace idmint::platform
