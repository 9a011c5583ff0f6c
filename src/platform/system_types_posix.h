// Stand-ins for the Windows declarations that the portable code uses.
//
// Records keep the Windows field names the portable code reads, so the same
// code and the same tests run on both platforms; where a Windows record has
// fields the module never reads, only the ones it reads are kept.
#pragma once

#include "idmint/idmint.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>

// The Windows names of the public header's prefixed types, for the module's
// own code only: the public header keeps them out of a host's global scope.
using BYTE = idmint_BYTE;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = idmint_LONG;
using ULONG = idmint_ULONG;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = idmint_BOOL;
using HRESULT = idmint_HRESULT;
using CHAR = char;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using PULONG = ULONG*;
using LPDWORD = DWORD*;
using HMODULE = void*;
using HINSTANCE = void*;
using HANDLE = void*;
using HWND = void*;

#define WINAPI
#define STDMETHODCALLTYPE IDMINT_STDMETHODCALLTYPE
#define STDAPICALLTYPE IDMINT_STDAPICALLTYPE
#define TRUE 1
#define FALSE 0

using GUID = idmint_GUID;
using IID = idmint_IID;
using CLSID = idmint_CLSID;
using REFGUID = const GUID&;
using REFIID = idmint_REFIID;
using REFCLSID = idmint_REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
  return IsEqualGUID(a, b);
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
  return IsEqualGUID(a, b);
}
inline bool operator==(REFGUID a, REFGUID b) {
  return IsEqualGUID(a, b);
}
inline bool operator!=(REFGUID a, REFGUID b) {
  return !IsEqualGUID(a, b);
}

#define S_OK IDMINT_S_OK
#define S_FALSE IDMINT_S_FALSE
#define E_NOTIMPL IDMINT_E_NOTIMPL
#define E_NOINTERFACE IDMINT_E_NOINTERFACE
#define E_POINTER IDMINT_E_POINTER
#define E_FAIL IDMINT_E_FAIL
#define E_OUTOFMEMORY IDMINT_E_OUTOFMEMORY
#define E_INVALIDARG IDMINT_E_INVALIDARG
#define CLASS_E_NOAGGREGATION IDMINT_CLASS_E_NOAGGREGATION
#define CLASS_E_CLASSNOTAVAILABLE IDMINT_CLASS_E_CLASSNOTAVAILABLE
#define TYPE_E_BUFFERTOOSMALL IDMINT_TYPE_E_BUFFERTOOSMALL
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

using IUnknown = idmint_IUnknown;
using LPUNKNOWN = IUnknown*;
using IClassFactory = idmint_IClassFactory;
inline constexpr IID IID_IUnknown = idmint_IID_IUnknown;
inline constexpr IID IID_IClassFactory = idmint_IID_IClassFactory;

using PVOID = void*;
using LONGLONG = std::int64_t;
using PBYTE = BYTE*;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;

#define MAX_PATH 260
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_DATA 13u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_BUFFER_OVERFLOW 111u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_NO_DATA 232u
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define CSIDL_COMMON_APPDATA 0x0023
#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8

// One network adapter as GetAdaptersInfo lists it: the fields the module
// reads, padded to the size of the Windows record (648 bytes with a 64-bit
// time_t) so that a buffer holds as many records on both platforms.
struct IP_ADAPTER_INFO {
  IP_ADAPTER_INFO* Next;
  DWORD ComboIndex;
  char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
  char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
  UINT AddressLength;
  BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
  DWORD Index;
  UINT Type;
  BYTE Unused[224];
};
using PIP_ADAPTER_INFO = IP_ADAPTER_INFO*;
static_assert(sizeof(IP_ADAPTER_INFO) == 648, "a record as large as the Windows one");

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Shared data folders: a security descriptor here is the one access rule the
// module ever asks for. A folder created with a descriptor whose
// open_to_local_users is set gets the entry of grant_users_access (the local
// users group, full access, inherited by what is created below it).
#define SECURITY_DESCRIPTOR_REVISION 1
struct SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE open_to_local_users;
};
using PSECURITY_DESCRIPTOR = void*;

// A critical section is a recursive lock, as on Windows: the lock word (0
// free, 1 held, 2 held with threads waiting on it), the owning thread and how
// often it entered.
struct CRITICAL_SECTION {
  std::atomic<int> state;
  std::atomic<pthread_t> owner;
  unsigned depth;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// Registry: key handles, the predefined roots (sign-extended, as a 64-bit
// Windows build has them), value types, access rights and status codes.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPBYTE = BYTE*;
#define IDMINT_PREDEFINED_KEY(code) \
  (reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(code))))
#define HKEY_CLASSES_ROOT IDMINT_PREDEFINED_KEY(0x80000000u)
#define HKEY_CURRENT_USER IDMINT_PREDEFINED_KEY(0x80000001u)
#define HKEY_LOCAL_MACHINE IDMINT_PREDEFINED_KEY(0x80000002u)
#define HKEY_USERS IDMINT_PREDEFINED_KEY(0x80000003u)
#define HKEY_CURRENT_CONFIG IDMINT_PREDEFINED_KEY(0x80000005u)
#define HKEY_DYN_DATA IDMINT_PREDEFINED_KEY(0x80000006u)
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_OUTOFMEMORY 14u
#define ERROR_LOCK_VIOLATION 33u
#define ERROR_DISK_FULL 112u
#define ERROR_BAD_PATHNAME 161u
#define ERROR_MORE_DATA 234u
#define ERROR_NOACCESS 998u
#define ERROR_REGISTRY_CORRUPT 1015u
#define ERROR_REGISTRY_IO_FAILED 1016u

// System information queries: the records and codes of the Windows calls that
// describe the machine, with the fields the queries read.
using LANGID = WORD;
using PUINT = UINT*;
using SC_HANDLE = void*;
using SC_LOCK = void*;
#define SC_MANAGER_LOCK 0x0008u
#define ERROR_SERVICE_DATABASE_LOCKED 1055u
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define VER_NT_WORKSTATION 1

// The fixed part of a version block, as Windows lays it out.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the Windows record's size");

// The extended version record; the base record is its first five fields and
// the service-pack text, as on Windows.
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "the Windows record's size");
using OSVERSIONINFOA = OSVERSIONINFOEXA;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

// The memory status of a 32-bit Windows process: every figure is 32 bits.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;

namespace idmint::platform {

inline constexpr char path_separator = '/';

}  // namespace idmint::platform

// Module paths and folder trees: the region record of the module queries,
// with the fields the portable code reads, and the codes of the folder calls.
struct MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;
};
using PMEMORY_BASIC_INFORMATION = MEMORY_BASIC_INFORMATION*;
#define ERROR_BAD_LENGTH 24u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_DIRECTORY 267u
