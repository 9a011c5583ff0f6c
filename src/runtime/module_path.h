// The loaded module that holds a code address, as the platform's module
// queries report it: its base (the allocation base of the region that holds
// the address, which is also its handle) and its file path.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

struct code_module {
  const void* base = nullptr;
  narrow_string path;
};

// Whether one byte at the address can be read; never reads it.
bool is_readable_code(const void* address);

// The module of an address, without probing it first. False when the address
// lies in no module, when a query fails, or when the path does not fit the
// 260-byte buffer.
bool find_code_module(const void* code_address, code_module& found);

// The full path of the process's main executable, or empty text.
narrow_string main_executable_path();

// The part of a path after its last folder separator, or empty text when it
// holds none.
narrow_string path_file_name(const narrow_string& path);

// The file name, without folder, of the loaded module that holds an address.
// Empty when the address cannot be read, when a query fails, or when the path
// the system reports holds no folder separator.
narrow_string module_file_name_of(const void* code_address);

}  // namespace idmint
