// Public declarations of the idmint module for COM clients and hosts: the
// class and interface identifiers, the interfaces in their slot order, and the
// records in which counted strings cross the boundary.
//
// Every method returns an HRESULT; a negative value is a failure. Strings are
// never zero-terminated text: they travel as a byte count and a pointer. Slots
// of the host's interfaces that the module never calls are declared as
// Reserved<slot> so that the table of methods keeps its Windows shape.
#pragma once

#include "idmint/com_types.h"

// {3E618540-AFE5-4DFC-B440-1A760323133B}: recorded by the module; no type
// library is shipped.
inline constexpr GUID LIBID_idmint = {
    0x3E618540, 0xAFE5, 0x4DFC, {0xB4, 0x40, 0x1A, 0x76, 0x03, 0x23, 0x13, 0x3B}};

inline constexpr CLSID CLSID_CtPeerId = {
    0x5D72951E, 0x2B86, 0x41B9, {0x83, 0x5F, 0x46, 0x43, 0x46, 0x92, 0x82, 0x69}};
inline constexpr CLSID CLSID_DownloadLibPlugin = {
    0xA76C153F, 0x836B, 0x489B, {0xA3, 0x33, 0x93, 0x0A, 0x7F, 0x22, 0xA1, 0xD4}};

inline constexpr IID IID_ICtPeerId = {
    0x66BA7D1B, 0xD4A3, 0x4CBB, {0xA7, 0xAA, 0x9A, 0x38, 0x51, 0x49, 0xC2, 0xA5}};
inline constexpr IID IID_IDownloadLibPlugin = {
    0xD2D3CA33, 0xE582, 0x49E9, {0x83, 0xD8, 0xA7, 0xCB, 0xAC, 0x3B, 0xB1, 0x87}};
inline constexpr IID IID_IDownloadLibPeerId = {
    0xFEBBC3B4, 0x32CE, 0x4B63, {0x92, 0x7B, 0x95, 0xD8, 0x21, 0x2D, 0xA0, 0x92}};
inline constexpr IID IID_IHostStatData = {
    0x2C0AB158, 0xB601, 0x46DD, {0xB0, 0x0A, 0xCE, 0x3A, 0x30, 0x40, 0xEB, 0x67}};
inline constexpr IID IID_IHostSetting = {
    0x30A29138, 0x545F, 0x4CFA, {0xBC, 0x75, 0x94, 0x35, 0x2D, 0xA5, 0xA5, 0x66}};
inline constexpr IID IID_IStringSetter = {
    0x83A323B1, 0x3B99, 0x496F, {0x91, 0xBE, 0x57, 0x86, 0xFC, 0x21, 0x34, 0x43}};
inline constexpr IID IID_IStringArraySetter = {
    0x93526DD3, 0xB4DB, 0x4B1B, {0xAA, 0xF9, 0x41, 0x02, 0x8E, 0x84, 0x74, 0x26}};

// One counted string: length in bytes, then the first byte. The text may hold
// any byte values and may be null when the length is 0.
struct tagSTRING_ITEM {
  ULONG length;
  const char* text;
};
using STRING_ITEM = tagSTRING_ITEM;

// A counted list of counted strings; items is null when count is 0.
struct tagSTRING_ARRAY {
  ULONG count;
  tagSTRING_ITEM* items;
};
using STRING_ARRAY = tagSTRING_ARRAY;

// Receives one string. The caller passes (length, pointer) as one
// tagSTRING_ITEM by value; an empty string is length 0 with a pointer to an
// empty text, never null.
struct IStringSetter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetString(ULONG length, const char* text) = 0;
};

// Receives a list of strings.
struct IStringArraySetter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetStringArray(tagSTRING_ARRAY array) = 0;
};

// The stand-alone query object: the peer identifier composed afresh on every
// call. length holds the buffer's capacity on entry and 16 on success; a
// capacity below 16 gives TYPE_E_BUFFERTOOSMALL and leaves both untouched.
// No terminating zero is written.
struct ICtPeerId : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPeerId(ULONG release, BYTE* buffer, ULONG* length) = 0;
};

// The host download library's object, as the plug-in uses it.
struct IDownloadLibHost : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  // The host adds its own reference to object if it keeps it.
  virtual HRESULT STDMETHODCALLTYPE RegisterInterface(REFIID iid, IUnknown* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterInterface(REFIID iid) = 0;
  // object is null on entry; on return it holds one reference the caller releases.
  virtual HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** object) = 0;
};

// The host's statistics data store. Section comes before key.
struct IHostStatData : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                           LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                              IStringSetter* receiver) = 0;
};

// The host's settings. GetBool's value counts as true only when it is 1.
struct IHostSetting : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                           LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBool(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                            LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                              IStringSetter* receiver) = 0;
};

// The peer identifier service that the plug-in registers with its host.
struct IDownloadLibPeerId : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPeerId(IStringSetter* receiver) = 0;
};

// The plug-in object that the host creates and attaches.
struct IDownloadLibPlugin : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Configure(ULONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Initialize(IDownloadLibHost* host) = 0;
  virtual HRESULT STDMETHODCALLTYPE Uninitialize() = 0;
  // Always 1.
  virtual HRESULT STDMETHODCALLTYPE QueryStatus() = 0;
};
