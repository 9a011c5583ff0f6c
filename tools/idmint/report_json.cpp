// The report as one JSON object (--json). Every member is always there, in
// the same order, whatever the machine and the options: a value that is not
// known is null and a list is never null, only empty (with --module, which
// composes inside the module, the parts it does not say are null or empty).
#include "json_text.h"
#include "report.h"

namespace idmint::cli {
namespace {

void put_adapters(const std::vector<adapter_line>& adapters, std::FILE* out) {
  if (adapters.empty()) {
    std::fputs("[]", out);
    return;
  }
  std::fputc('[', out);
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    const adapter_line& a = adapters[i];
    std::fputs(i == 0 ? "\n    {\"ifname\": " : ",\n    {\"ifname\": ", out);
    put_json_optional(a.ifname, out);
    std::fputs(", \"driver\": ", out);
    put_json_optional(a.driver, out);
    std::fputs(", \"description\": ", out);
    put_json_string(a.description, out);
    std::fputs(", \"address\": ", out);
    put_json_string(a.address, out);
    std::fputs(", \"verdict\": ", out);
    put_json_string(a.verdict, out);
    std::fputc('}', out);
  }
  std::fputs("\n  ]", out);
}

// Always a list, empty when nothing holds.
void put_findings(const std::vector<finding>& findings, std::FILE* out) {
  std::fputc('[', out);
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const finding& f = findings[i];
    std::fputs(i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ", out);
    put_json_string(f.name, out);
    std::fputs(", \"strict\": ", out);
    std::fputs(f.strict ? "true" : "false", out);
    std::fputs(", \"reason\": ", out);
    put_json_string(f.reason, out);
    std::fputs(", \"remedy\": ", out);
    put_json_string(f.remedy, out);
    std::fputc('}', out);
  }
  std::fputs(findings.empty() ? "]" : "\n  ]", out);
}

}  // namespace

void print_json(const report& r, bool in_process, std::FILE* out) {
  put_json_first_key("peer_id", out);
  put_json_string(r.peer_id, out);
  put_json_text("identity_bytes", r.identity_bytes, out);
  put_json_maybe("identity_source", in_process ? r.identity_source : std::string(), out);
  put_json_maybe("adapter", r.adapter, out);
  put_json_maybe("ini_file", r.ini_file, out);
  put_json_text("product_code", r.product_code, out);
  put_json_text("product_code_state", code_state_name(r.code), out);
  put_json_key("release", out);
  std::fprintf(out, "%lu", static_cast<unsigned long>(r.release));
  put_json_text("release_character", std::string(1, r.release_character), out);
  put_json_key("fallback", out);
  const char* fallback = fallback_name(r);
  put_json_optional(fallback != nullptr ? fallback : "", out);
  put_json_key("findings", out);
  put_findings(r.findings, out);
  put_json_key("address_patterns", out);
  put_json_strings(r.address_patterns, out);
  put_json_key("adapters", out);
  put_adapters(r.adapters, out);
  put_json_maybe("enumeration_error", r.enumeration_error, out);
  put_json_end(out);
}

}  // namespace idmint::cli
