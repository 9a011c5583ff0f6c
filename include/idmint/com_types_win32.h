/* COM base declarations on Windows: the system's own, under the portable
 * idmint_ names that the module's header uses on every platform. */
#pragma once

#include <objbase.h>
#include <unknwn.h>
#include <winerror.h>

typedef BYTE idmint_BYTE;
typedef LONG idmint_LONG;
typedef ULONG idmint_ULONG;
typedef BOOL idmint_BOOL;
typedef HRESULT idmint_HRESULT;
typedef GUID idmint_GUID;
typedef IID idmint_IID;
typedef CLSID idmint_CLSID;
typedef REFIID idmint_REFIID;
typedef REFCLSID idmint_REFCLSID;
typedef IUnknown idmint_IUnknown;
typedef IClassFactory idmint_IClassFactory;

#define IDMINT_STDMETHODCALLTYPE STDMETHODCALLTYPE
#define IDMINT_STDAPICALLTYPE STDAPICALLTYPE
#define idmint_IID_IUnknown IID_IUnknown
#define idmint_IID_IClassFactory IID_IClassFactory

#define IDMINT_S_OK S_OK
#define IDMINT_S_FALSE S_FALSE
#define IDMINT_E_NOTIMPL E_NOTIMPL
#define IDMINT_E_NOINTERFACE E_NOINTERFACE
#define IDMINT_E_POINTER E_POINTER
#define IDMINT_E_FAIL E_FAIL
#define IDMINT_E_OUTOFMEMORY E_OUTOFMEMORY
#define IDMINT_E_INVALIDARG E_INVALIDARG
#define IDMINT_CLASS_E_NOAGGREGATION CLASS_E_NOAGGREGATION
#define IDMINT_CLASS_E_CLASSNOTAVAILABLE CLASS_E_CLASSNOTAVAILABLE
#define IDMINT_TYPE_E_BUFFERTOOSMALL TYPE_E_BUFFERTOOSMALL

#define IDMINT_DECLARE_BASE_INTERFACES 0
