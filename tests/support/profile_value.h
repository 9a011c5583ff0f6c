// One value as the platform's profile functions read it, "(none)" when the
// file, section or key is missing.
#pragma once

#include "platform/syscalls.h"

#include <string>

namespace idmint::test {

inline std::string profile_value(const std::string& file, const char* section, const char* key) {
  char buffer[64] = {};
  platform::syscalls().GetPrivateProfileStringA(section, key, "(none)", buffer, sizeof buffer,
                                                file.c_str());
  return buffer;
}

}  // namespace idmint::test
