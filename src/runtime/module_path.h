// The file name, without folder, of the loaded module that holds an address.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// Empty when the address is not code, when a query fails, or when the path
// the system reports holds no folder separator.
narrow_string module_file_name_of(const void* code_address);

}  // namespace idmint
