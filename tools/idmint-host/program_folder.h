// Where the running program's file lies, with a trailing separator.
#pragma once

#include <string>

namespace idmint::host_sim {

std::string program_folder();

// The idmint module's file name on this platform.
extern const char module_file_name[];

}  // namespace idmint::host_sim
