#include "com/ct_peer_id.h"

#include "identity/peer_id_generator.h"
#include "runtime/allocation.h"

#include <cstring>
#include <new>

namespace idmint {

IUnknown* CCtPeerId::find_interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICtPeerId)) {
    return static_cast<ICtPeerId*>(this);
  }
  return nullptr;
}

HRESULT CCtPeerId::GetPeerId(ULONG release, BYTE* buffer, ULONG* length) {
  if (buffer == nullptr || length == nullptr) return E_POINTER;
  narrow_string peer_id;
  try {
    // The release number and the composition that consumes it are one step
    // under the generator's lock: query objects on other threads cannot slip
    // their numbers in between, and a release on another thread cannot
    // destroy the generator under this call.
    lock_guard guard(g_peer_id_lock);
    peer_id_generator* generator = get_peer_id_generator();
    if (generator == nullptr) return E_OUTOFMEMORY;
    generator->set_release_id(release);
    peer_id = generator->compose_peer_id();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  // Composing comes first: a buffer that is too small still uses up the
  // release number. The caller's buffer and length stay untouched then.
  if (*length < peer_id.size()) return TYPE_E_BUFFERTOOSMALL;
  *length = static_cast<ULONG>(peer_id.size());
  std::memcpy(buffer, peer_id.data(), peer_id.size());
  return S_OK;
}

HRESULT create_ct_peer_id(IUnknown* outer, REFIID iid, void** out) {
  return create_com_object<CCtPeerId>(outer, iid, out);
}

}  // namespace idmint
