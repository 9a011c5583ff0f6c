// What the tool learns about one composition: the identifier, its parts, and
// where each part came from, gathered once and printed as text or JSON.
#pragma once

#include "findings.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace idmint::cli {

struct adapter_line {
  std::string ifname;  // the system's name of the interface
  std::string driver;  // empty where the system does not say
  std::string description;
  std::string address;  // twelve hexadecimal digits, adapter order
  std::string verdict;
};

enum class code_state {
  read,                  // a stored code was read back
  generated_and_stored,  // none was stored; a new one was written
  default_not_stored,    // none was stored and the new one could not be written
  default_empty,         // the stored value is empty
  default_no_folder,     // the data folder's path does not fit
  unknown,               // composed inside the module, which does not say
};

struct report {
  std::string peer_id;
  std::string identity_bytes;
  std::string identity_source;  // "adapter", "volume" or "none"
  std::string adapter;          // the accepted adapter's description
  std::string ini_file;         // empty: none
  std::string product_code;
  code_state code = code_state::read;
  std::uint32_t release = 0;
  char release_character = '?';
  // Filled with --explain.
  std::vector<std::string> address_patterns;
  std::vector<adapter_line> adapters;
  // In words, when the adapters could not be listed (none at all is no error).
  std::string enumeration_error;
  std::vector<finding> findings;  // find_weaknesses(), filled by the caller
};

// Composes in this process as the query object does where no host is
// attached, with the release number, reading the INI file once. False when
// memory ran out.
bool compose_with_report(std::uint32_t release, bool explain, report& out);

// The parts that the identifier itself shows, for a composition in the module.
void report_from_peer_id(const std::string& peer_id, std::uint32_t release, report& out);

// The source of a module's identity bytes: the adapter's or the volume's when
// they are the ones this process selects on the same machine, else left
// unknown (and not judged by their address bits).
void source_of_module_bytes(report& out);

// Why the identifier will not last, or empty when it will.
std::string fallback_reason(const report& r);
// "default_code", "all_zero" or null, for JSON.
const char* fallback_name(const report& r);

const char* code_state_name(code_state state);

// An INI path as the operator reads it, without the doubled separator of
// the joined POSIX path.
std::string shown_path(const char* path);

void print_text(const report& r, bool explain, std::FILE* out);
void print_json(const report& r, bool in_process, std::FILE* out);

// The driver named in an adapter's description, or empty: the POSIX adapter
// list describes an interface as "<ifname> (<driver>)"; Windows names none.
std::string adapter_driver(const std::string& ifname, const std::string& description);

}  // namespace idmint::cli
