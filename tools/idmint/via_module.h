// Composition through the module file's CCtPeerId object.
#pragma once

#include <cstdint>
#include <string>

namespace idmint::cli {

// Loads module_path (empty: the module file beside program_path), creates
// CCtPeerId without the system's registration, asks it for the identifier
// with the release number, releases it and unloads the module.
bool peer_id_via_module(const std::string& module_path, const char* program_path,
                        std::uint32_t release, std::string& id, std::string& error);

// The module's file name on this platform.
extern const char module_file_name[];

}  // namespace idmint::cli
