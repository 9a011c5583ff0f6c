// Receives one string from the host into a narrow string that its owner holds.
//
// Made on the stack of the call that passes it and destroyed when that call
// returns; the host must leave its reference count balanced (see UnknownBase).
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/UnknownBase.h"
#include "runtime/allocation.h"

namespace idmint {

class CStringSetter : public IStringSetter, public CUnknownSingleThread {
 public:
  // target is not owned and must outlive the receiver.
  explicit CStringSetter(narrow_string* target);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // The target becomes exactly the length bytes at text; length 0 empties it
  // without reading text. E_OUTOFMEMORY, with the target as it was, when no
  // storage can be had for the text; no exception reaches the caller.
  HRESULT STDMETHODCALLTYPE SetString(ULONG length, const char* text) override;

 private:
  narrow_string* target_;
};

}  // namespace idmint
