// Composition through the module file's CCtPeerId object.
#pragma once

#include <cstdint>
#include <string>

namespace idmint::cli {

// Loads module_path (empty: default_module_path), creates CCtPeerId without
// the system's registration, asks it for the identifier with the release
// number, releases it and unloads the module. On failure error says why,
// with the system's own text when the file could not be loaded.
bool peer_id_via_module(const std::string& module_path, const char* program_path,
                        std::uint32_t release, std::string& id, std::string& error);

// The module beside the program (the build tree), else the installed one in
// the library folder beside the program's folder.
std::string default_module_path(const char* program_path);

// The system's text for why path cannot be loaded; empty when it loads.
std::string module_load_error(const std::string& path);

}  // namespace idmint::cli
