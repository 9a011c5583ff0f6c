// idmint --system: what the utility library's system queries report on this
// machine, one query a line.
#pragma once

#include <cstdio>

namespace idmint::cli {

// Prints every system query with its result. program_path locates the module
// file and the sibling module beside the program.
void print_system_view(std::FILE* out, const char* program_path);

// The process's part as a host: the platform's sockets library, which the
// network query needs started (Windows), and nothing elsewhere.
bool start_sockets();
void stop_sockets();

// The sibling module's file name on this platform.
extern const char sibling_module_file_name[];

}  // namespace idmint::cli
