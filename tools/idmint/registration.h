// idmint --registration: the .reg file for the machine the DLLs were copied
// to, naming the folder they are in.
#pragma once

#include <cstdio>
#include <string>

namespace idmint::cli {

// Writes the .reg text that registers both classes with the idmint.dll beside
// this program; false with the reason where there is none (or, elsewhere than
// on Windows, no COM registration).
bool print_registration(std::FILE* out, std::string& error);

}  // namespace idmint::cli
