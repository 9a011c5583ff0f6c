// The plain forms of the report: the identifier alone, or with --explain
// every part and where it came from.
#include "report.h"

namespace idmint::cli {
namespace {

const char* code_state_text(code_state state) {
  switch (state) {
    case code_state::read:
      return "read from the INI file";
    case code_state::generated_and_stored:
      return "none was stored: generated and stored now";
    case code_state::default_not_stored:
      return "none was stored, and the new one could not be stored: the default is used";
    case code_state::default_empty:
      return "the stored value is empty: the default is used";
    case code_state::default_no_folder:
      return "no data folder: the default is used";
    case code_state::unknown:
      return "composed in the module";
  }
  return "?";
}

}  // namespace

void print_text(const report& r, bool explain, std::FILE* out) {
  if (explain) {
    std::fprintf(out, "address patterns:  %s\n",
                 r.address_patterns.empty() ? "none (the built-in list applies)" : "");
    for (const std::string& pattern : r.address_patterns)
      std::fprintf(out, "  %s\n", pattern.c_str());
    if (!r.enumeration_error.empty()) {
      std::fprintf(out, "adapters:          none usable (%s)\n", r.enumeration_error.c_str());
    } else if (r.adapters.empty()) {
      std::fprintf(out, "adapters:          none\n");
    } else {
      std::fprintf(out, "adapters:\n");
      std::size_t index = 0;
      for (const adapter_line& a : r.adapters) {
        std::fprintf(out, "  %2zu. %-40s %s  %s\n", ++index, a.description.c_str(),
                     a.address.c_str(), a.verdict.c_str());
      }
    }
    if (r.identity_source == "adapter") {
      std::fprintf(out, "identity bytes:    %s, the address of %s reversed\n",
                   r.identity_bytes.c_str(), r.adapter.c_str());
    } else if (r.identity_source == "volume") {
      std::fprintf(out,
                   "identity bytes:    %s, the system volume's serial (least significant byte "
                   "first) and 20 40\n",
                   r.identity_bytes.c_str());
    } else {
      std::fprintf(out, "identity bytes:    %s, neither an adapter nor the volume\n",
                   r.identity_bytes.c_str());
    }
    std::fprintf(
        out, "INI file:          %s\n",
        r.ini_file.empty() ? "none (the data folder's path does not fit)" : r.ini_file.c_str());
    std::fprintf(out, "product code:      %s, %s\n", r.product_code.c_str(),
                 code_state_text(r.code));
    std::fprintf(out, "release number:    %lu -> release character %c\n",
                 static_cast<unsigned long>(r.release), r.release_character);
    for (const finding& f : r.findings) {
      std::fprintf(out, "%s%s: %s; %s\n",
                   f.strict ? "weak identity:     " : "note:              ", f.name, f.reason,
                   f.remedy);
    }
    std::fprintf(out, "peer identifier:   ");
  }
  std::fprintf(out, "%s\n", r.peer_id.c_str());
}

}  // namespace idmint::cli
