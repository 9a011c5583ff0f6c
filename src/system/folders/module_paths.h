// Where the code runs from: the process's main executable and the module file
// that holds this code.
//
// Paths are the platform's full paths, at most 259 characters (a longer one
// gives empty text); folders are cut after the last separator ("\" on
// Windows, "/" on POSIX) and keep it. No function fails outwardly: a platform
// failure, or a path without a separator where a folder or file name is
// asked for, gives empty text.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

narrow_string host_executable_path();
narrow_string host_executable_folder();

// On POSIX the module file is libidmint.so, or the program itself when the
// module's code is linked into it.
narrow_string module_path();
narrow_string module_folder();

// The same text that the counted objects' leak check names the module by.
narrow_string module_file_name();

}  // namespace idmint
