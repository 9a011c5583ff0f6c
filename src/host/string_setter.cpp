#include "host/string_setter.h"

#include "runtime/com_boundary.h"

#include <cstring>

namespace idmint {

CStringSetter::CStringSetter(narrow_string* target)
    : CUnknownSingleThread(narrow_string("CStringSetter")), target_(target) {}

HRESULT CStringSetter::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (std::memcmp(&iid, &IID_IStringSetter, sizeof(IID)) != 0 &&
      std::memcmp(&iid, &IID_IUnknown, sizeof(IID)) != 0)
    return E_NOINTERFACE;
  *object = static_cast<IStringSetter*>(this);
  AddRef();
  return S_OK;
}

ULONG CStringSetter::AddRef() {
  return ++m_dwRef;
}

ULONG CStringSetter::Release() {
  return ReleaseRef();
}

HRESULT CStringSetter::SetString(ULONG length, const char* text) {
  if (length == 0) {
    target_->clear();
    return S_OK;
  }
  // assign gives the strong guarantee: on failure the target keeps its text.
  return com_boundary([&] {
    target_->assign(text, length);
    return S_OK;
  });
}

}  // namespace idmint
