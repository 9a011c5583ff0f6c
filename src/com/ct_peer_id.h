// The stand-alone query object: every GetPeerId composes the identifier
// afresh with the caller's release number. No state of its own.
//
// GetPeerId composes before it looks at the buffer: a capacity below 16
// answers TYPE_E_BUFFERTOOSMALL, buffer or none, so a caller may probe with a
// null buffer. E_POINTER for a null length, or a null buffer that would be
// written; E_OUTOFMEMORY when the generator cannot be created.
#pragma once

#include "com/com_object.h"
#include "idmint/idmint.h"
#include "platform/system_types.h"

namespace idmint {

class CCtPeerId : public ICtPeerId, public com_object_root {
 public:
  static constexpr const CLSID& class_id = CLSID_CtPeerId;

  HRESULT STDMETHODCALLTYPE GetPeerId(ULONG release, BYTE* buffer, ULONG* length) override;

  IUnknown* find_interface(REFIID iid);

 protected:
  CCtPeerId() = default;
  virtual ~CCtPeerId() = default;
};

HRESULT create_ct_peer_id(IUnknown* outer, REFIID iid, void** out);

}  // namespace idmint
