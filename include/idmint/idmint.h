/* Public declarations of the idmint module for COM clients and hosts, in C
 * and C++: the class and interface identifiers, the interfaces in their slot
 * order, the records in which counted strings cross the boundary, and the
 * module's entry points.
 *
 * Every method returns an HRESULT; a negative value is a failure. Strings are
 * never zero-terminated text: they travel as a byte count and a pointer.
 * Slots of the host's interfaces that the module never calls are declared as
 * Reserved<slot> so that the table of methods keeps its Windows shape.
 *
 * On Windows the base types are the system's (idmint_HRESULT is HRESULT,
 * idmint_IUnknown is IUnknown); elsewhere they are the module's own, under
 * those prefixed names only. */
#pragma once

#include "idmint/com_types.h"
#include "idmint/com_interface.h"

/* clang-format off */

#if IDMINT_DECLARE_BASE_INTERFACES
IDMINT_INTERFACE_ROOT(idmint_IUnknown)
  IDMINT_METHOD(QueryInterface)(IDMINT_THIS_(idmint_IUnknown) idmint_REFIID riid, void** object) IDMINT_PURE;
  IDMINT_METHOD_(idmint_ULONG, AddRef)(IDMINT_THIS(idmint_IUnknown)) IDMINT_PURE;
  IDMINT_METHOD_(idmint_ULONG, Release)(IDMINT_THIS(idmint_IUnknown)) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_DEFINE_GUID(idmint_IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

IDMINT_INTERFACE(idmint_IClassFactory, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(idmint_IClassFactory)
  IDMINT_METHOD(CreateInstance)(IDMINT_THIS_(idmint_IClassFactory) idmint_IUnknown* outer, idmint_REFIID riid, void** object) IDMINT_PURE;
  IDMINT_METHOD(LockServer)(IDMINT_THIS_(idmint_IClassFactory) idmint_BOOL lock) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_DEFINE_GUID(idmint_IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
#endif

/* {3E618540-AFE5-4DFC-B440-1A760323133B}: recorded by the module; no type
 * library is shipped. */
IDMINT_DEFINE_GUID(LIBID_idmint, 0x3E618540, 0xAFE5, 0x4DFC, 0xB4, 0x40, 0x1A, 0x76, 0x03, 0x23, 0x13, 0x3B)

IDMINT_DEFINE_GUID(CLSID_CtPeerId, 0x5D72951E, 0x2B86, 0x41B9, 0x83, 0x5F, 0x46, 0x43, 0x46, 0x92, 0x82, 0x69)
IDMINT_DEFINE_GUID(CLSID_DownloadLibPlugin, 0xA76C153F, 0x836B, 0x489B, 0xA3, 0x33, 0x93, 0x0A, 0x7F, 0x22, 0xA1, 0xD4)

/* One counted string: length in bytes, then the first byte. The text may hold
 * any byte values and may be null when the length is 0. */
typedef struct tagSTRING_ITEM {
  idmint_ULONG length;
  const char* text;
} tagSTRING_ITEM;
typedef tagSTRING_ITEM STRING_ITEM;

/* A counted list of counted strings; items is null when count is 0. */
typedef struct tagSTRING_ARRAY {
  idmint_ULONG count;
  tagSTRING_ITEM* items;
} tagSTRING_ARRAY;
typedef tagSTRING_ARRAY STRING_ARRAY;

/* Receives one string. An empty string is length 0 with a pointer to an empty
 * text, never null. */
IDMINT_INTERFACE(IStringSetter, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(IStringSetter)
  IDMINT_METHOD(SetString)(IDMINT_THIS_(IStringSetter) idmint_ULONG length, const char* text) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_INTERFACE_ID(IStringSetter, 0x83A323B1, 0x3B99, 0x496F, 0x91, 0xBE, 0x57, 0x86, 0xFC, 0x21, 0x34, 0x43)

/* Receives a list of strings. */
IDMINT_INTERFACE(IStringArraySetter, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(IStringArraySetter)
  IDMINT_METHOD(SetStringArray)(IDMINT_THIS_(IStringArraySetter) tagSTRING_ARRAY array) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_INTERFACE_ID(IStringArraySetter, 0x93526DD3, 0xB4DB, 0x4B1B, 0xAA, 0xF9, 0x41, 0x02, 0x8E, 0x84, 0x74, 0x26)

/* The stand-alone query object: the peer identifier composed afresh on every
 * call. length holds the buffer's capacity on entry and 16 on success; a
 * capacity below 16 gives TYPE_E_BUFFERTOOSMALL and leaves both untouched.
 * No terminating zero is written. */
IDMINT_INTERFACE(ICtPeerId, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(ICtPeerId)
  IDMINT_METHOD(GetPeerId)(IDMINT_THIS_(ICtPeerId) idmint_ULONG release, idmint_BYTE* buffer, idmint_ULONG* length) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_INTERFACE_ID(ICtPeerId, 0x66BA7D1B, 0xD4A3, 0x4CBB, 0xA7, 0xAA, 0x9A, 0x38, 0x51, 0x49, 0xC2, 0xA5)

/* The host download library's object, as the plug-in uses it. */
IDMINT_INTERFACE(IDownloadLibHost, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(IDownloadLibHost)
  IDMINT_METHOD(Reserved3)(IDMINT_THIS(IDownloadLibHost)) IDMINT_PURE;
  IDMINT_METHOD(Reserved4)(IDMINT_THIS(IDownloadLibHost)) IDMINT_PURE;
  IDMINT_METHOD(Reserved5)(IDMINT_THIS(IDownloadLibHost)) IDMINT_PURE;
  IDMINT_METHOD(Reserved6)(IDMINT_THIS(IDownloadLibHost)) IDMINT_PURE;
  IDMINT_METHOD(Reserved7)(IDMINT_THIS(IDownloadLibHost)) IDMINT_PURE;
  /* The host adds its own reference to object if it keeps it. */
  IDMINT_METHOD(RegisterInterface)(IDMINT_THIS_(IDownloadLibHost) idmint_REFIID iid, idmint_IUnknown* object) IDMINT_PURE;
  IDMINT_METHOD(UnregisterInterface)(IDMINT_THIS_(IDownloadLibHost) idmint_REFIID iid) IDMINT_PURE;
  /* object is null on entry; on return it holds one reference the caller releases. */
  IDMINT_METHOD(GetInterface)(IDMINT_THIS_(IDownloadLibHost) idmint_REFIID iid, void** object) IDMINT_PURE;
IDMINT_INTERFACE_END

/* The host's statistics data store. Section comes before key. */
IDMINT_INTERFACE(IHostStatData, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(IHostStatData)
  IDMINT_METHOD(Reserved3)(IDMINT_THIS(IHostStatData)) IDMINT_PURE;
  IDMINT_METHOD(GetInt)(IDMINT_THIS_(IHostStatData) tagSTRING_ITEM section, tagSTRING_ITEM key, idmint_LONG* value) IDMINT_PURE;
  IDMINT_METHOD(Reserved5)(IDMINT_THIS(IHostStatData)) IDMINT_PURE;
  IDMINT_METHOD(Reserved6)(IDMINT_THIS(IHostStatData)) IDMINT_PURE;
  IDMINT_METHOD(Reserved7)(IDMINT_THIS(IHostStatData)) IDMINT_PURE;
  IDMINT_METHOD(GetString)(IDMINT_THIS_(IHostStatData) tagSTRING_ITEM section, tagSTRING_ITEM key, IStringSetter* receiver) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_INTERFACE_ID(IHostStatData, 0x2C0AB158, 0xB601, 0x46DD, 0xB0, 0x0A, 0xCE, 0x3A, 0x30, 0x40, 0xEB, 0x67)

/* The host's settings. GetBool's value counts as true only when it is 1. */
IDMINT_INTERFACE(IHostSetting, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(IHostSetting)
  IDMINT_METHOD(Reserved3)(IDMINT_THIS(IHostSetting)) IDMINT_PURE;
  IDMINT_METHOD(GetInt)(IDMINT_THIS_(IHostSetting) tagSTRING_ITEM section, tagSTRING_ITEM key, idmint_LONG* value) IDMINT_PURE;
  IDMINT_METHOD(Reserved5)(IDMINT_THIS(IHostSetting)) IDMINT_PURE;
  IDMINT_METHOD(GetBool)(IDMINT_THIS_(IHostSetting) tagSTRING_ITEM section, tagSTRING_ITEM key, idmint_LONG* value) IDMINT_PURE;
  IDMINT_METHOD(Reserved7)(IDMINT_THIS(IHostSetting)) IDMINT_PURE;
  IDMINT_METHOD(GetString)(IDMINT_THIS_(IHostSetting) tagSTRING_ITEM section, tagSTRING_ITEM key, IStringSetter* receiver) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_INTERFACE_ID(IHostSetting, 0x30A29138, 0x545F, 0x4CFA, 0xBC, 0x75, 0x94, 0x35, 0x2D, 0xA5, 0xA5, 0x66)

/* The peer identifier service that the plug-in registers with its host. */
IDMINT_INTERFACE(IDownloadLibPeerId, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(IDownloadLibPeerId)
  IDMINT_METHOD(GetPeerId)(IDMINT_THIS_(IDownloadLibPeerId) IStringSetter* receiver) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_INTERFACE_ID(IDownloadLibPeerId, 0xFEBBC3B4, 0x32CE, 0x4B63, 0x92, 0x7B, 0x95, 0xD8, 0x21, 0x2D, 0xA0, 0x92)

/* The plug-in object that the host creates and attaches. */
IDMINT_INTERFACE(IDownloadLibPlugin, idmint_IUnknown)
  IDMINT_UNKNOWN_METHODS(IDownloadLibPlugin)
  IDMINT_METHOD(Configure)(IDMINT_THIS_(IDownloadLibPlugin) idmint_ULONG value) IDMINT_PURE;
  IDMINT_METHOD(Initialize)(IDMINT_THIS_(IDownloadLibPlugin) IDownloadLibHost* host) IDMINT_PURE;
  IDMINT_METHOD(Uninitialize)(IDMINT_THIS(IDownloadLibPlugin)) IDMINT_PURE;
  /* Always 1. */
  IDMINT_METHOD(QueryStatus)(IDMINT_THIS(IDownloadLibPlugin)) IDMINT_PURE;
IDMINT_INTERFACE_END
IDMINT_INTERFACE_ID(IDownloadLibPlugin, 0xD2D3CA33, 0xE582, 0x49E9, 0x83, 0xD8, 0xA7, 0xCB, 0xAC, 0x3B, 0xB1, 0x87)

/* clang-format on */

#if defined(__cplusplus)
extern "C" {
#endif

/* The module's entry points, as a host finds them with dlsym or
 * GetProcAddress. DllRegisterServer and DllUnregisterServer register nothing
 * and fail by design: the module is used without registration, or with the
 * .reg file that comes with it. */
typedef idmint_HRESULT(IDMINT_STDAPICALLTYPE* idmint_DllGetClassObject_fn)(idmint_REFCLSID clsid,
                                                                           idmint_REFIID iid,
                                                                           void** object);
typedef idmint_HRESULT(IDMINT_STDAPICALLTYPE* idmint_DllCanUnloadNow_fn)(void);

#if defined(__cplusplus)
}
#endif
