// The global allocation functions of the module files (idmint.dll,
// libidmint.so): every form of operator new and delete goes to the allocator
// library, so the module's own objects, strings and containers never touch
// the host process's heap.
//
// The throwing forms throw std::bad_alloc when the library has no block: a
// throwing operator new that returned null would let a new-expression run a
// constructor on null. The nothrow forms return null, and the module's object
// creators use new (std::nothrow) and test the pointer.
//
// This file belongs to the module targets only, never to idmint_core or to a
// host. On native the module is linked with -Bsymbolic and a version script
// that keeps these operator symbols local, so the module's own calls bind
// here while the process's other code keeps its allocator.
#include "hollin_ui/oom_chunk.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace {

void* library_alloc(std::size_t size) noexcept {
  if (size > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  return oom_chunk_alloc(static_cast<std::uint32_t>(size));
}

void library_free(void* block) noexcept {
  if (block != nullptr) oom_chunk_free(block);
}

void* library_alloc_or_throw(std::size_t size) {
  void* block = library_alloc(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Over-aligned blocks: the library's block is larger by the alignment and a
// pointer; the library's address sits just before the aligned one.
void* library_alloc_aligned(std::size_t size, std::align_val_t alignment) noexcept {
  const std::size_t align = static_cast<std::size_t>(alignment);
  if (align == 0 || (align & (align - 1)) != 0) return nullptr;
  const std::size_t extra = align + sizeof(void*);
  if (size > std::numeric_limits<std::size_t>::max() - extra) return nullptr;
  void* raw = library_alloc(size + extra);
  if (raw == nullptr) return nullptr;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  const std::uintptr_t aligned = (first + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  void** slot = reinterpret_cast<void**>(aligned) - 1;
  *slot = raw;
  return reinterpret_cast<void*>(aligned);
}

void library_free_aligned(void* block) noexcept {
  if (block != nullptr) library_free(*(static_cast<void**>(block) - 1));
}

void* library_alloc_aligned_or_throw(std::size_t size, std::align_val_t alignment) {
  void* block = library_alloc_aligned(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  return library_alloc_or_throw(size);
}
void* operator new[](std::size_t size) {
  return library_alloc_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return library_alloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return library_alloc(size);
}

void operator delete(void* block) noexcept {
  library_free(block);
}
void operator delete[](void* block) noexcept {
  library_free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  library_free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  library_free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  library_free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  library_free(block);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  return library_alloc_aligned_or_throw(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return library_alloc_aligned_or_throw(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return library_alloc_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return library_alloc_aligned(size, alignment);
}

void operator delete(void* block, std::align_val_t) noexcept {
  library_free_aligned(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  library_free_aligned(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  library_free_aligned(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  library_free_aligned(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  library_free_aligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  library_free_aligned(block);
}
