// File versions: the four-part version a module file carries, read without
// loading the file.
#pragma once

#include "runtime/allocation.h"

#include <cstdint>

namespace idmint {

// Reads the fixed version record of the file at path (on POSIX, the version
// note of an ELF object; a name without folder is looked up among the objects
// loaded in the process first). False, with the four outputs untouched, when
// the file has none.
bool read_file_version(const char* path, std::uint16_t& major, std::uint16_t& minor,
                       std::uint16_t& build, std::uint16_t& revision);

// "major.minor.build.revision" in decimal, or empty text when there is no version.
narrow_string file_version_text(const char* path);

// The file version of the sibling module hollin_iface when it is already
// loaded in the process; empty text when it is not. Never loads it.
narrow_string sibling_module_version_text();

}  // namespace idmint
