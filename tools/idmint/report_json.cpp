// The report as one JSON object (--json).
#include "report.h"

namespace idmint::cli {
namespace {

// A JSON string; bytes outside printable ASCII are written as \u00XX, so the
// output is valid UTF-8 whatever an adapter's description holds.
void put_string(const std::string& text, std::FILE* out) {
  std::fputc('"', out);
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      std::fputc('\\', out);
      std::fputc(c, out);
    } else if (c < 0x20 || c >= 0x7F) {
      std::fprintf(out, "\\u%04X", c);
    } else {
      std::fputc(c, out);
    }
  }
  std::fputc('"', out);
}

void put_optional(const std::string& text, std::FILE* out) {
  if (text.empty()) {
    std::fputs("null", out);
  } else {
    put_string(text, out);
  }
}

void put_key(const char* key, std::FILE* out) {
  std::fprintf(out, ",\n  \"%s\": ", key);
}

// Always a list, empty when nothing holds.
void put_findings(const std::vector<finding>& findings, std::FILE* out) {
  std::fputc('[', out);
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const finding& f = findings[i];
    std::fputs(i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ", out);
    put_string(f.name, out);
    std::fputs(", \"strict\": ", out);
    std::fputs(f.strict ? "true" : "false", out);
    std::fputs(", \"reason\": ", out);
    put_string(f.reason, out);
    std::fputs(", \"remedy\": ", out);
    put_string(f.remedy, out);
    std::fputc('}', out);
  }
  std::fputs(findings.empty() ? "]" : "\n  ]", out);
}

}  // namespace

void print_json(const report& r, bool explain, bool in_process, std::FILE* out) {
  std::fputs("{\n  \"peer_id\": ", out);
  put_string(r.peer_id, out);
  put_key("identity_bytes", out);
  put_string(r.identity_bytes, out);
  if (in_process) {
    put_key("identity_source", out);
    put_string(r.identity_source, out);
    put_key("adapter", out);
    put_optional(r.adapter, out);
    put_key("ini_file", out);
    put_optional(r.ini_file, out);
  }
  put_key("product_code", out);
  put_string(r.product_code, out);
  put_key("product_code_state", out);
  put_string(code_state_name(r.code), out);
  put_key("release", out);
  std::fprintf(out, "%lu", static_cast<unsigned long>(r.release));
  put_key("release_character", out);
  put_string(std::string(1, r.release_character), out);
  put_key("fallback", out);
  const char* fallback = fallback_name(r);
  put_optional(fallback != nullptr ? fallback : "", out);
  put_key("findings", out);
  put_findings(r.findings, out);
  if (explain) {
    put_key("address_patterns", out);
    std::fputc('[', out);
    for (std::size_t i = 0; i < r.address_patterns.size(); ++i) {
      if (i != 0) std::fputs(", ", out);
      put_string(r.address_patterns[i], out);
    }
    std::fputc(']', out);
    put_key("adapters", out);
    if (!r.enumeration_error.empty()) {
      std::fputs("null", out);
      put_key("adapter_error", out);
      put_string(r.enumeration_error, out);
    } else {
      std::fputc('[', out);
      for (std::size_t i = 0; i < r.adapters.size(); ++i) {
        const adapter_line& a = r.adapters[i];
        std::fputs(i == 0 ? "\n    {\"description\": " : ",\n    {\"description\": ", out);
        put_string(a.description, out);
        std::fputs(", \"address\": ", out);
        put_string(a.address, out);
        std::fputs(", \"verdict\": ", out);
        put_string(a.verdict, out);
        std::fputc('}', out);
      }
      std::fputs(r.adapters.empty() ? "]" : "\n  ]", out);
    }
  }
  std::fputs("\n}\n", out);
}

}  // namespace idmint::cli
