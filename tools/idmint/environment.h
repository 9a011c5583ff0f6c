// What the tool says about the settings around it that change what the
// module does, and what a user can do when the identifier will not last.
#pragma once

#include <cstdio>

namespace idmint::cli {

// Warns on err about settings the module ignores.
void warn_about_environment(std::FILE* err);

// How an account gets a product code stored, for the warning of the
// default code.
extern const char data_folder_remedy[];

}  // namespace idmint::cli
