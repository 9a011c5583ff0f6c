// The module's free store and the string types built on it.
//
// Every block the module's own code takes from the free store comes from the
// allocator library (oom_chunk_alloc) and goes back to it. The string and
// container types below name that allocator in their type, so this holds for
// them wherever the code is compiled and whatever the host process replaced;
// the module also replaces the global allocation functions for its own code.
#pragma once

#include "hollin_ui/oom_chunk.h"
#include "platform/system_types.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace idmint {

// One forwarding call each; null from the library reaches the caller.
inline void* module_alloc(std::size_t size) noexcept {
  if (size > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  return oom_chunk_alloc(static_cast<std::uint32_t>(size));
}
inline void module_free(void* block) noexcept {
  if (block != nullptr) oom_chunk_free(block);
}

// Standard allocator over module_alloc: a null block or a size that does not
// fit 32 bits throws std::bad_alloc, as the standard containers expect.
template <typename T>
struct module_allocator {
  using value_type = T;

  module_allocator() noexcept = default;
  template <typename U>
  module_allocator(const module_allocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* block = module_alloc(count * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { module_free(block); }

  template <typename U>
  bool operator==(const module_allocator<U>&) const noexcept {
    return true;
  }
  template <typename U>
  bool operator!=(const module_allocator<U>&) const noexcept {
    return false;
  }
};

// Narrow text, in the ANSI code page unless said otherwise, or plain bytes.
using narrow_string = std::basic_string<char, std::char_traits<char>, module_allocator<char>>;

// UTF-16 text in 16-bit units, for the system and COM boundaries.
using wide_char = WCHAR;
using wide_string =
    std::basic_string<wide_char, std::char_traits<wide_char>, module_allocator<wide_char>>;

template <typename T>
using module_vector = std::vector<T, module_allocator<T>>;

}  // namespace idmint
