#include "support/memory_pages.h"

#include <windows.h>

namespace idmint::test {

memory_pages::memory_pages(std::size_t count)
    : count_(count),
      address_(
          VirtualAlloc(nullptr, count * page_size(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)),
      mapped_(true) {}

memory_pages::~memory_pages() {
  release();
}

std::size_t memory_pages::page_size() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void memory_pages::make_unreadable(std::size_t first) {
  DWORD old = 0;
  VirtualProtect(static_cast<char*>(address_) + first * page_size(), (count_ - first) * page_size(),
                 PAGE_NOACCESS, &old);
}

void memory_pages::release() {
  if (mapped_) VirtualFree(address_, 0, MEM_RELEASE);
  mapped_ = false;
}

// A module handle is the module's base address.
const void* loaded_module_base(void* module) {
  return module;
}

const void* program_base() {
  return GetModuleHandleA(nullptr);
}

}  // namespace idmint::test
