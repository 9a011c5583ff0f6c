#include "support/memory_pages.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace idmint::test {

memory_pages::memory_pages(std::size_t count)
    : count_(count),
      address_(mmap(nullptr, count * page_size(), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)),
      mapped_(true) {}

memory_pages::~memory_pages() {
  release();
}

std::size_t memory_pages::page_size() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void memory_pages::make_unreadable(std::size_t first) {
  mprotect(static_cast<char*>(address_) + first * page_size(), (count_ - first) * page_size(),
           PROT_NONE);
}

void memory_pages::release() {
  if (mapped_) munmap(address_, count_ * page_size());
  mapped_ = false;
}

// A position-independent object's link map records its load bias, which is
// the address of its header, as its first segment starts at offset 0.
const void* loaded_module_base(void* module) {
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
  return reinterpret_cast<const void*>(map->l_addr);
}

const void* program_base() {
  void* program = dlopen(nullptr, RTLD_LAZY);
  const void* base = loaded_module_base(program);
  dlclose(program);
  return base;
}

}  // namespace idmint::test
