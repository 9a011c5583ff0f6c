// Paths written in the tests with "\" as the separator, in the platform's own.
#pragma once

#include "platform/system_types.h"

#include <string>

namespace idmint::test {

inline std::string native_path(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = platform::path_separator;
  }
  return path;
}

}  // namespace idmint::test
