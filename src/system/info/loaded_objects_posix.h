// The shared objects loaded in this process, found by file name.
#pragma once

#include "runtime/allocation.h"

namespace idmint::posix {

// The path of the first loaded object (in load order) whose file name, without
// folder, is file_name; empty text when none is loaded. Never loads anything.
narrow_string loaded_object_path(const char* file_name);

}  // namespace idmint::posix
