/* The maker's allocator library: the one free store of the idmint module.
   Compiles as C (C99 and later) and C++. */
#ifndef HOLLIN_UI_OOM_CHUNK_H
#define HOLLIN_UI_OOM_CHUNK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A block of at least size bytes (a size of 0 included), or null when the
   system heap has none. The block stays valid until oom_chunk_free. */
void* oom_chunk_alloc(uint32_t size);

/* Gives back a block from oom_chunk_alloc; null does nothing. */
void oom_chunk_free(void* block);

/* What the library has handed out since it was loaded, for tools. */
typedef struct oom_chunk_stats {
  uint64_t allocations; /* successful oom_chunk_alloc calls */
  uint64_t frees;       /* oom_chunk_free calls with a block */
  int64_t outstanding;  /* blocks not yet freed */
} oom_chunk_stats;
void oom_chunk_get_stats(oom_chunk_stats* stats);

#ifdef __cplusplus
}
#endif

#endif
