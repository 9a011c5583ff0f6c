#include "explain.h"

#include "identity/address_selection.h"
#include "identity/product_code.h"
#include "platform/syscalls.h"
#include "util/text/hex_text.h"

#include <cstring>

namespace idmint::cli {
namespace {

const char* verdict_text(adapter_verdict verdict) {
  switch (verdict) {
    case adapter_verdict::skipped_for_description:
      return "skipped for its description";
    case adapter_verdict::skipped_by_builtin_list:
      return "skipped: an entry of the built-in list of bogus addresses";
    case adapter_verdict::skipped_by_pattern:
      return "skipped: matches a host pattern";
    case adapter_verdict::accepted:
      return "accepted";
  }
  return "?";
}

void explain_adapters(std::FILE* out) {
  const module_vector<narrow_string> patterns = read_address_patterns();
  std::fprintf(out, "address patterns:  %s\n",
               patterns.empty() ? "none (the built-in list applies)" : "");
  for (const narrow_string& pattern : patterns) std::fprintf(out, "  %s\n", pattern.c_str());

  alignas(IP_ADAPTER_INFO) unsigned char buffer[adapter_buffer_size];
  auto* const first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer);
  ULONG size = adapter_buffer_size;
  const DWORD status = platform::syscalls().GetAdaptersInfo(first, &size);
  if (status != ERROR_SUCCESS) {
    std::fprintf(out, "adapters:          none usable (enumeration result %lu)\n",
                 static_cast<unsigned long>(status));
    return;
  }
  std::fprintf(out, "adapters:\n");
  bool decided = false;
  std::size_t index = 0;
  for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next) {
    ++index;
    const narrow_string address = bytes_to_hex(adapter->Address, 6);
    const char* verdict;
    if (decided) {
      verdict = "not examined: an earlier adapter was accepted";
    } else if (index > adapter_records_examined) {
      verdict = "not examined: only the first 11 records are";
    } else {
      const adapter_verdict v = judge_adapter(*adapter, patterns);
      decided = v == adapter_verdict::accepted;
      verdict = verdict_text(v);
    }
    std::fprintf(out, "  %2zu. %-40.*s %s  %s\n", index,
                 static_cast<int>(strnlen(adapter->Description, sizeof(adapter->Description))),
                 adapter->Description, address.c_str(), verdict);
  }
}

void explain_identity_bytes(std::FILE* out) {
  narrow_string bytes;
  if (read_adapter_address(bytes)) {
    std::fprintf(out, "identity bytes:    %s, the accepted adapter's address reversed\n",
                 bytes_to_hex(reinterpret_cast<const BYTE*>(bytes.data()), 6).c_str());
  } else if (volume_serial_address(bytes)) {
    std::fprintf(out,
                 "identity bytes:    %s, the system volume's serial (least significant byte "
                 "first) and 20 40\n",
                 bytes_to_hex(reinterpret_cast<const BYTE*>(bytes.data()), 6).c_str());
  } else {
    std::fprintf(out, "identity bytes:    FFFFFFFFFFFF, neither an adapter nor the volume\n");
  }
}

void explain_product_code(std::FILE* out) {
  const narrow_string file = product_code_file(true);
  if (file.empty()) {
    std::fprintf(out, "INI file:          none (the Persist folder's path does not fit)\n");
    return;
  }
  std::fprintf(out, "INI file:          %s\n", file.c_str());
  const narrow_string stored = stored_product_code(file);
  if (stored == product_code_placeholder) {
    std::fprintf(out, "product code:      none stored yet: one is generated and stored now\n");
  } else if (stored.empty()) {
    std::fprintf(out, "product code:      the stored value is empty: KLM is used\n");
  } else {
    std::fprintf(out, "product code:      %s, read from the INI file\n", stored.c_str());
  }
}

}  // namespace

void explain_sources(std::FILE* out) {
  explain_adapters(out);
  explain_identity_bytes(out);
  explain_product_code(out);
}

}  // namespace idmint::cli
