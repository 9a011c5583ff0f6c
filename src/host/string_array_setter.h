// Receives a list of strings from the host into a sequence its owner holds.
// Same life rules as CStringSetter.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/UnknownBase.h"
#include "runtime/allocation.h"

namespace idmint {

class CStringArraySetter : public IStringArraySetter, public CUnknownSingleThread {
 public:
  // target is not owned and must outlive the receiver.
  explicit CStringArraySetter(module_vector<narrow_string>* target);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // The target becomes exactly array.count strings, one per entry; or, with
  // E_OUTOFMEMORY, stays as it was when storage runs out.
  HRESULT STDMETHODCALLTYPE SetStringArray(tagSTRING_ARRAY array) override;

 private:
  module_vector<narrow_string>* target_;
};

}  // namespace idmint
