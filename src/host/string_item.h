// A narrow string as it crosses the host boundary: its length and its
// characters, or an empty text (never null) when it has none.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

namespace idmint {

inline tagSTRING_ITEM to_string_item(const narrow_string& text) {
  if (text.empty()) return {0, ""};
  return {static_cast<ULONG>(text.size()), text.data()};
}

}  // namespace idmint
