// Command line of the idmint tool.
#pragma once

#include <cstdint>
#include <string>

namespace idmint::cli {

struct options {
  std::uint32_t release = 0;
  bool explain = false;
  bool json = false;
  bool help = false;
  bool version = false;
  // Empty: compose in this process. Otherwise the module file whose
  // CCtPeerId object composes the identifier.
  std::string module_path;
  bool via_module = false;
  // Print what the system queries report instead of an identifier.
  bool system = false;
  // Exit with exit_weak when a finding that refuses the identity holds.
  bool strict = false;
  // Remove the stored product code instead of composing.
  bool forget_code = false;
  // Print the .reg text that registers the classes with the module beside
  // the program (Windows).
  bool registration = false;
};

struct parse_result {
  bool ok = false;
  options values;
  std::string error;  // set when ok is false
};

parse_result parse_options(int argc, char* const* argv);

extern const char usage_text[];

// Exit statuses, as the usage text and the manual page give them.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_fallback = 3;
inline constexpr int exit_weak = 4;

}  // namespace idmint::cli
