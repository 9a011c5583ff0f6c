// Stand-ins for the Windows declarations that the portable code uses.
//
// Records keep the Windows field names the portable code reads, so the same
// code and the same tests run on both platforms; where a Windows record has
// fields the module never reads, only the ones it reads are kept.
#pragma once

#include "idmint/com_types.h"

#include <pthread.h>

#include <cstdint>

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

// A critical section is a recursive mutex, as on Windows.
struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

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
