// Small helpers shared by the text and number tests.
#pragma once

#include "runtime/allocation.h"

#include <cstddef>
#include <string_view>

namespace idmint::test {

// Builds a narrow string of exactly the bytes given, zero bytes included.
inline narrow_string bytes_of(std::string_view text) {
  return narrow_string(text.data(), text.size());
}

inline std::string_view view_of(const narrow_string& text) {
  return std::string_view(text.data(), text.size());
}

}  // namespace idmint::test
