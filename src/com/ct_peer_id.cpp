#include "com/ct_peer_id.h"

#include "identity/peer_id_generator.h"
#include "runtime/allocation.h"
#include "runtime/com_boundary.h"

#include <cstring>

namespace idmint {

IUnknown* CCtPeerId::find_interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICtPeerId)) {
    return static_cast<ICtPeerId*>(this);
  }
  return nullptr;
}

HRESULT CCtPeerId::GetPeerId(ULONG release, BYTE* buffer, ULONG* length) {
  if (length == nullptr) return E_POINTER;
  peer_id_text peer_id;
  // The release number and the composition that consumes it are one step
  // under the generator's lock: query objects on other threads cannot slip
  // their numbers in between, and a release on another thread cannot destroy
  // the generator under this call.
  const HRESULT composed = com_boundary(
      [&] { return compose_peer_id_with_release(release, peer_id) ? S_OK : E_OUTOFMEMORY; });
  if (FAILED(composed)) return composed;
  // Composing comes first: a buffer that is too small still uses up the
  // release number, and leaves the caller's buffer and length untouched. A
  // caller may probe that way without a buffer at all.
  if (*length < peer_id.size()) return TYPE_E_BUFFERTOOSMALL;
  if (buffer == nullptr) return E_POINTER;
  *length = static_cast<ULONG>(peer_id.size());
  std::memcpy(buffer, peer_id.data(), peer_id.size());
  return S_OK;
}

HRESULT create_ct_peer_id(IUnknown* outer, REFIID iid, void** out) {
  return create_com_object<CCtPeerId>(outer, iid, out);
}

}  // namespace idmint
