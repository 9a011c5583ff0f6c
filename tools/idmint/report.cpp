#include "report.h"

#include "environment.h"

#include "identity/address_selection.h"
#include "identity/peer_id_generator.h"
#include "identity/product_code.h"
#include "platform/syscalls.h"
#include "text/numbers/hex_text.h"

#include <cstring>
#include <new>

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

std::string description_of(const IP_ADAPTER_INFO& adapter) {
  return std::string(adapter.Description,
                     strnlen(adapter.Description, sizeof(adapter.Description)));
}

std::string name_of(const IP_ADAPTER_INFO& adapter) {
  return std::string(adapter.AdapterName,
                     strnlen(adapter.AdapterName, sizeof(adapter.AdapterName)));
}

std::string enumeration_error_text(DWORD status) {
  const std::string code = " (error " + std::to_string(status) + ")";
  switch (status) {
    case ERROR_BUFFER_OVERFLOW:
      return "more adapters than the 7776-byte list holds" + code;
    case ERROR_NOT_SUPPORTED:
      return "the system does not list its adapters" + code;
    case ERROR_NOT_ENOUGH_MEMORY:
      return "no memory to list the adapters" + code;
    default:
      return "the adapters could not be listed" + code;
  }
}

// Every adapter with its verdict; the accepted one's description.
void judge_adapters(report& out, bool explain) {
  const module_vector<narrow_string> patterns = read_address_patterns();
  if (explain) {
    for (const narrow_string& pattern : patterns)
      out.address_patterns.emplace_back(pattern.c_str());
  }
  alignas(IP_ADAPTER_INFO) unsigned char buffer[adapter_buffer_size];
  auto* const first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer);
  ULONG size = adapter_buffer_size;
  const DWORD status = platform::syscalls().GetAdaptersInfo(first, &size);
  if (status == ERROR_NO_DATA) return;
  if (status != ERROR_SUCCESS) {
    out.enumeration_error = enumeration_error_text(status);
    return;
  }
  bool decided = false;
  std::size_t index = 0;
  for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next) {
    ++index;
    const char* verdict;
    if (decided) {
      verdict = "not examined: an earlier adapter was accepted";
    } else if (index > adapter_records_examined) {
      verdict = "not examined: only the first 11 records are";
    } else {
      const adapter_verdict v = judge_adapter(*adapter, patterns);
      if (v == adapter_verdict::accepted) {
        decided = true;
        out.adapter = description_of(*adapter);
      }
      verdict = verdict_text(v);
    }
    if (explain) {
      const std::string name = name_of(*adapter);
      const std::string description = description_of(*adapter);
      out.adapters.push_back({name, adapter_driver(name, description), description,
                              bytes_to_hex(adapter->Address, 6).c_str(), verdict});
    }
  }
}

std::string hex_of(const narrow_string& bytes) {
  return bytes_to_hex(reinterpret_cast<const BYTE*>(bytes.data()), 6).c_str();
}

void find_identity_bytes(report& out) {
  narrow_string bytes;
  if (read_adapter_address(bytes)) {
    out.identity_source = "adapter";
  } else if (volume_serial_address(bytes)) {
    out.identity_source = "volume";
    out.adapter.clear();
  } else {
    out.identity_source = "none";
    out.adapter.clear();
    bytes.assign(6, '\xFF');
  }
  out.identity_bytes = hex_of(bytes);
}

}  // namespace

// On POSIX the folder text ends in '/' and the file name is joined with
// another; one is enough to show.
std::string shown_path(const char* path) {
  std::string shown(path);
  const std::string doubled{platform::path_separator, platform::path_separator};
  const std::size_t at = shown.rfind(doubled);
  if (at != std::string::npos && platform::path_separator == '/') shown.erase(at, 1);
  return shown;
}

namespace {

code_state state_of(product_code_source source) {
  switch (source) {
    case product_code_source::read:
      return code_state::read;
    case product_code_source::generated_and_stored:
      return code_state::generated_and_stored;
    case product_code_source::default_not_stored:
      return code_state::default_not_stored;
    case product_code_source::default_empty:
      return code_state::default_empty;
    case product_code_source::default_no_folder:
      break;
  }
  return code_state::default_no_folder;
}

}  // namespace

bool compose_with_report(std::uint32_t release, bool explain, report& out) {
  out.release = release;
  judge_adapters(out, explain);
  find_identity_bytes(out);

  // One composition as the query object makes it where no host is attached;
  // its read of the product code tells what was stored, so the INI file,
  // however large, is read once.
  peer_id_text id;
  product_code_found code;
  try {
    compose_peer_id_without_host(release, id, &code);
  } catch (const std::bad_alloc&) {
    return false;
  }
  report_from_peer_id(std::string(id.data(), id.size()), release, out);
  out.ini_file = code.file.empty() ? std::string() : shown_path(code.file.c_str());
  out.code = state_of(code.source);
  if (out.code == code_state::read) out.product_code.assign(code.code, code.length);
  return true;
}

void report_from_peer_id(const std::string& peer_id, std::uint32_t release, report& out) {
  out.peer_id = peer_id;
  out.release = release;
  if (peer_id.size() != peer_id_length) return;
  if (out.identity_bytes.empty()) out.identity_bytes = peer_id.substr(0, 12);
  out.product_code = peer_id.substr(12, 3);
  out.release_character = peer_id[15];
}

void source_of_module_bytes(report& out) {
  narrow_string bytes;
  if (read_adapter_address(bytes) && hex_of(bytes) == out.identity_bytes) {
    out.identity_source = "adapter";
  } else if (volume_serial_address(bytes) && hex_of(bytes) == out.identity_bytes) {
    out.identity_source = "volume";
  }
}

std::string fallback_reason(const report& r) {
  if (r.peer_id == std::string(peer_id_length, '0')) {
    return "the identifier is all zeros: the stored product code is not three characters "
           "long";
  }
  if (r.product_code != product_code_placeholder) return std::string();
  switch (r.code) {
    case code_state::default_no_folder:
      return "the default product code KLM is used: the data folder's path does not fit";
    case code_state::default_empty:
      return "the default product code KLM is used: the stored product code is empty";
    default:
      return std::string(
                 "the default product code KLM is used: no product code could be stored, so "
                 "the identifier changes once one is; ") +
             data_folder_remedy;
  }
}

const char* fallback_name(const report& r) {
  if (fallback_reason(r).empty()) return nullptr;
  return r.peer_id == std::string(peer_id_length, '0') ? "all_zero" : "default_code";
}

const char* code_state_name(code_state state) {
  switch (state) {
    case code_state::read:
      return "read";
    case code_state::generated_and_stored:
      return "generated_and_stored";
    case code_state::default_not_stored:
      return "default_not_stored";
    case code_state::default_empty:
      return "default_empty";
    case code_state::default_no_folder:
      return "default_no_folder";
    case code_state::unknown:
      return "unknown";
  }
  return "?";
}

}  // namespace idmint::cli
