// Command line of the idmint tool.
#pragma once

#include <cstdint>
#include <string>

namespace idmint::cli {

struct options {
  std::uint32_t release = 0;
  bool explain = false;
  bool help = false;
  // Empty: compose in this process. Otherwise the module file whose
  // CCtPeerId object composes the identifier.
  std::string module_path;
  bool via_module = false;
  // Print what the system queries report instead of an identifier.
  bool system = false;
};

struct parse_result {
  bool ok = false;
  options values;
  std::string error;  // set when ok is false
};

parse_result parse_options(int argc, const char* const* argv);

extern const char usage_text[];

}  // namespace idmint::cli
