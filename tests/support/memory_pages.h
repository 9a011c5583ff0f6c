// Pages of memory that hold no module, for pointers the diagnostics must
// answer without reading: readable, unreadable and given back to the system.
#pragma once

#include <cstddef>
#include <string>

namespace idmint::test {

class memory_pages {
 public:
  // Readable and writable pages, one after the other.
  explicit memory_pages(std::size_t count = 1);
  ~memory_pages();
  memory_pages(const memory_pages&) = delete;
  memory_pages& operator=(const memory_pages&) = delete;

  void* address() const { return address_; }
  static std::size_t page_size();
  // The pages from `first` on can no longer be read.
  void make_unreadable(std::size_t first = 0);
  // Gives the page back; address() then points into no mapping.
  void release();

 private:
  std::size_t count_;
  void* address_;
  bool mapped_;
};

// The base address of a module loaded with load_module_file, and of this
// program.
const void* loaded_module_base(void* module);
const void* program_base();

}  // namespace idmint::test
