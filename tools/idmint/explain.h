// The --explain report: where each part of the identifier comes from.
#pragma once

#include <cstdio>

namespace idmint::cli {

// Prints the adapters with their verdicts, the source of the identity bytes,
// the INI file and the state of the product code, before the composition.
void explain_sources(std::FILE* out);

}  // namespace idmint::cli
