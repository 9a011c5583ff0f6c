// The reads that setting and stat_data share: one host call each, turned into
// a plain value with a fixed default when the call fails.
#pragma once

#include "host/string_item.h"
#include "host/string_setter.h"
#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

#include <cstdint>

namespace idmint::host_reads {

// Host is IHostSetting or IHostStatData: GetInt and GetString have the same
// shape on both.
template <typename Host>
std::int32_t read_int(Host* host, const narrow_string& section, const narrow_string& key) {
  if (host == nullptr) return 0;
  LONG value = 0;
  if (FAILED(host->GetInt(to_string_item(section), to_string_item(key), &value))) return 0;
  return value;
}

template <typename Host>
narrow_string read_string(Host* host, const narrow_string& section, const narrow_string& key,
                          const narrow_string& default_text) {
  if (host == nullptr) return default_text;
  narrow_string text;
  HRESULT result;
  {
    // Destroyed before the result is used: a reference the host kept is
    // reported here.
    CStringSetter receiver(&text);
    result = host->GetString(to_string_item(section), to_string_item(key), &receiver);
  }
  if (FAILED(result)) return default_text;
  return text;
}

}  // namespace idmint::host_reads
