// Placeholder until the folder, profile and access-list stand-ins land.
#include "platform/syscalls.h"
namespace idmint::posix {
BOOL SHGetSpecialFolderPathA(HWND, LPSTR, int, BOOL) { return FALSE; }
DWORD GetFileAttributesA(LPCSTR) { return INVALID_FILE_ATTRIBUTES; }
BOOL CreateDirectoryA(LPCSTR, LPSECURITY_ATTRIBUTES) { return FALSE; }
DWORD GetPrivateProfileStringA(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR) { return 0; }
BOOL WritePrivateProfileStringA(LPCSTR, LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
int lookup_group(const char*, gid_t*) { return 1; }
int read_access_lists(const char*, void**, void**) { return 1; }
int write_access_lists(const char*, void*, void*) { return 1; }
}  // namespace idmint::posix
