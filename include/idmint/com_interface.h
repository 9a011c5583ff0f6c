/* Macros that declare a COM interface once for both languages, as the
 * platform's own headers do: in C++ a struct of pure virtual methods derived
 * from its base; in C (or with CINTERFACE defined) a struct whose first and
 * only member, lpVtbl, points to a table of function pointers that take the
 * object as their first argument. Both forms have the same binary layout.
 *
 *   IDMINT_INTERFACE(IThing, idmint_IUnknown)
 *   IDMINT_UNKNOWN_METHODS(IThing)
 *   IDMINT_METHOD(DoIt)(IDMINT_THIS_(IThing) idmint_ULONG value) IDMINT_PURE;
 *   IDMINT_INTERFACE_END
 *   IDMINT_INTERFACE_ID(IThing, 0x..., ...)
 */
#pragma once

#if defined(__cplusplus) && __cplusplus >= 201703L
#define IDMINT_GUID_STORAGE inline constexpr
#elif defined(__cplusplus)
#define IDMINT_GUID_STORAGE static constexpr
#else
#define IDMINT_GUID_STORAGE static const
#endif

#define IDMINT_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  IDMINT_GUID_STORAGE idmint_GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};

/* IID_<interface>, and on mingw in C++ the identifier that __uuidof and
 * IID_PPV_ARGS find. */
#if defined(__CRT_UUID_DECL)
#define IDMINT_INTERFACE_ID(iface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  IDMINT_DEFINE_GUID(IID_##iface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)  \
  __CRT_UUID_DECL(iface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#else
#define IDMINT_INTERFACE_ID(iface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  IDMINT_DEFINE_GUID(IID_##iface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#endif

#if defined(__cplusplus) && !defined(CINTERFACE)

#define IDMINT_INTERFACE(iface, base) struct iface : base {
#define IDMINT_INTERFACE_ROOT(iface) struct iface {
#define IDMINT_INTERFACE_END \
  }                          \
  ;
#define IDMINT_UNKNOWN_METHODS(iface)
#define IDMINT_METHOD(name) virtual idmint_HRESULT IDMINT_STDMETHODCALLTYPE name
#define IDMINT_METHOD_(type, name) virtual type IDMINT_STDMETHODCALLTYPE name
#define IDMINT_THIS(iface)
#define IDMINT_THIS_(iface)
#define IDMINT_PURE = 0

#else

#define IDMINT_INTERFACE(iface, base)     \
  typedef struct iface##Vtbl iface##Vtbl; \
  typedef struct iface {                  \
    const iface##Vtbl* lpVtbl;            \
  } iface;                                \
  struct iface##Vtbl {
#define IDMINT_INTERFACE_ROOT(iface) IDMINT_INTERFACE(iface, )
#define IDMINT_INTERFACE_END \
  }                          \
  ;
#define IDMINT_UNKNOWN_METHODS(iface)                                                        \
  idmint_HRESULT(IDMINT_STDMETHODCALLTYPE* QueryInterface)(iface * This, idmint_REFIID riid, \
                                                           void** object);                   \
  idmint_ULONG(IDMINT_STDMETHODCALLTYPE* AddRef)(iface * This);                              \
  idmint_ULONG(IDMINT_STDMETHODCALLTYPE* Release)(iface * This);
#define IDMINT_METHOD(name) idmint_HRESULT(IDMINT_STDMETHODCALLTYPE* name)
#define IDMINT_METHOD_(type, name) type(IDMINT_STDMETHODCALLTYPE* name)
#define IDMINT_THIS(iface) iface* This
#define IDMINT_THIS_(iface) iface *This,
#define IDMINT_PURE

#endif
