// Loading a built module file the way a client does, and calling its exports.
#pragma once

#include <string>

namespace idmint::test {

// The full path of a file in the folder of the running test program.
std::string file_beside_program(const char* name);

// Loads, finds an export, unloads; null / false on failure.
void* load_module_file(const std::string& path);
void* find_module_export(void* module, const char* name);
bool free_module_file(void* module);

// Whether the module file is loaded in this process now.
bool module_file_loaded(const std::string& path);

// Points the module's machine-wide data folder at a private temporary folder
// where the platform lets a test choose it; removed when the program ends.
void use_private_data_folder();

}  // namespace idmint::test
