#include "host/string_array_setter.h"

#include "runtime/com_boundary.h"

#include <cstring>

namespace idmint {

CStringArraySetter::CStringArraySetter(module_vector<narrow_string>* target)
    : CUnknownSingleThread(narrow_string("CStringArraySetter")), target_(target) {}

HRESULT CStringArraySetter::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (std::memcmp(&iid, &IID_IStringArraySetter, sizeof(IID)) != 0 &&
      std::memcmp(&iid, &IID_IUnknown, sizeof(IID)) != 0)
    return E_NOINTERFACE;
  *object = static_cast<IStringArraySetter*>(this);
  AddRef();
  return S_OK;
}

ULONG CStringArraySetter::AddRef() {
  return ++m_dwRef;
}

ULONG CStringArraySetter::Release() {
  return ReleaseRef();
}

HRESULT CStringArraySetter::SetStringArray(tagSTRING_ARRAY array) {
  return com_boundary([&] {
    // Built aside and swapped in, so that running out of storage part way
    // leaves the target as it was.
    module_vector<narrow_string> strings;
    strings.reserve(array.count);
    for (ULONG index = 0; index < array.count; ++index) {
      const tagSTRING_ITEM& item = array.items[index];
      // Length 0 adds an empty string without reading its text.
      if (item.length == 0)
        strings.emplace_back();
      else
        strings.emplace_back(item.text, item.length);
    }
    target_->swap(strings);
    return S_OK;
  });
}

}  // namespace idmint
