/* Both public headers compiled as C and as C++ from an installed include
 * folder alone, with other headers' names before (FOREIGN_FIRST) or after
 * (FOREIGN_AFTER) them. */
#if defined(FOREIGN_FIRST)
#include FOREIGN_FIRST
#endif
#include "idmint/idmint.h"
#include "hollin_ui/oom_chunk.h"
#if defined(FOREIGN_AFTER)
#include FOREIGN_AFTER
#endif

#if defined(__cplusplus)
int probe(idmint_IClassFactory* factory, ICtPeerId* query) {
  idmint_BYTE id[16];
  idmint_ULONG length = sizeof id;
  void* object = 0;
  factory->CreateInstance(0, IID_ICtPeerId, &object);
#if defined(_WIN32)
  factory->CreateInstance(0, IID_PPV_ARGS(&query));
  (void)__uuidof(IDownloadLibPlugin);
#endif
  return query->GetPeerId(200, id, &length) == IDMINT_S_OK;
}
#else
int probe(idmint_IClassFactory* factory, ICtPeerId* query) {
  idmint_BYTE id[16];
  idmint_ULONG length = sizeof id;
  void* object = 0;
  factory->lpVtbl->CreateInstance(factory, 0, &IID_ICtPeerId, &object);
  return query->lpVtbl->GetPeerId(query, 200, id, &length) == IDMINT_S_OK;
}
#endif

/* The allocator's interface is plain C too. */
void* probe_allocator(void) {
  oom_chunk_stats stats;
  oom_chunk_get_stats(&stats);
  return stats.outstanding == 0 ? oom_chunk_alloc(16) : 0;
}
