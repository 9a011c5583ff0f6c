/* COM base declarations for POSIX systems, for C and C++.
 *
 * Every name carries the idmint_ or IDMINT_ prefix, so a host that also
 * includes X11, glib or a Windows compatibility layer keeps its own BOOL,
 * DWORD, HRESULT, GUID, TRUE and FALSE. The types keep the Windows binary
 * shape: 32-bit integers of the Windows widths, GUIDs of 16 bytes, and
 * interfaces whose table of methods lists them in declaration order with no
 * destructor slot. Calling conventions do not exist here. */
#pragma once

#include <stdint.h>

typedef uint8_t idmint_BYTE;
typedef int32_t idmint_LONG;
typedef uint32_t idmint_ULONG;
typedef int32_t idmint_BOOL;
typedef int32_t idmint_HRESULT;

typedef struct idmint_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} idmint_GUID;
typedef idmint_GUID idmint_IID;
typedef idmint_GUID idmint_CLSID;

/* As on Windows: a reference in C++, a pointer in C. */
#if defined(__cplusplus)
typedef const idmint_GUID& idmint_REFIID;
typedef const idmint_GUID& idmint_REFCLSID;
#else
typedef const idmint_GUID* idmint_REFIID;
typedef const idmint_GUID* idmint_REFCLSID;
#endif

#define IDMINT_STDMETHODCALLTYPE
#define IDMINT_STDAPICALLTYPE

#if defined(__cplusplus)
#define IDMINT_HRESULT_VALUE(code) static_cast<idmint_HRESULT>(code)
#else
#define IDMINT_HRESULT_VALUE(code) ((idmint_HRESULT)(code))
#endif
#define IDMINT_S_OK IDMINT_HRESULT_VALUE(0)
#define IDMINT_S_FALSE IDMINT_HRESULT_VALUE(1)
#define IDMINT_E_NOTIMPL IDMINT_HRESULT_VALUE(0x80004001u)
#define IDMINT_E_NOINTERFACE IDMINT_HRESULT_VALUE(0x80004002u)
#define IDMINT_E_POINTER IDMINT_HRESULT_VALUE(0x80004003u)
#define IDMINT_E_FAIL IDMINT_HRESULT_VALUE(0x80004005u)
#define IDMINT_E_OUTOFMEMORY IDMINT_HRESULT_VALUE(0x8007000Eu)
#define IDMINT_E_INVALIDARG IDMINT_HRESULT_VALUE(0x80070057u)
#define IDMINT_CLASS_E_NOAGGREGATION IDMINT_HRESULT_VALUE(0x80040110u)
#define IDMINT_CLASS_E_CLASSNOTAVAILABLE IDMINT_HRESULT_VALUE(0x80040111u)
#define IDMINT_TYPE_E_BUFFERTOOSMALL IDMINT_HRESULT_VALUE(0x80028016u)

/* The base interfaces, declared in idmint/com_interface.h's macros. */
#define IDMINT_DECLARE_BASE_INTERFACES 1
