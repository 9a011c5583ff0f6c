// Wide text helpers for the conversion tests: tables hold UTF-16 as char16_t
// on both targets, and results are compared as hexadecimal unit lists, which
// name the unit that differs. The conversions' paths are forced through the
// platform seam's processor features.
#pragma once

#include "platform/processor_features.h"
#include "runtime/allocation.h"
#include "support/syscall_override.h"
#include "text/utf/utf_conversion.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace idmint::test {

struct utf_path {
  std::string name;
  std::uint32_t features;
};

// Every path this processor runs, narrowest first, each with the features
// that pick it.
inline std::vector<utf_path> runnable_utf_paths() {
  using namespace platform;
  const std::uint32_t real = detect_processor_features();
  const std::uint32_t sse41 = feature_sse2 | feature_ssse3 | feature_sse41;
  const std::uint32_t avx2 = sse41 | feature_avx2 | feature_bmi2;
  const std::uint32_t avx512 =
      avx2 | feature_avx512f | feature_avx512bw | feature_avx512vl | feature_avx512vbmi;
  const std::uint32_t vbmi2 = avx512 | feature_avx512vbmi2;
  std::vector<utf_path> paths;
  for (std::uint32_t features : {0u, sse41, avx2, avx512, vbmi2, real}) {
    if ((features & real) != features) continue;
    std::string name = utf_conversion_path(features);
    bool seen = false;
    for (const utf_path& p : paths) seen = seen || p.name == name;
    if (!seen) paths.push_back({std::move(name), features});
  }
  return paths;
}

// The conversions take the path that `features` picks for the life of a
// scope, then choose again by the real features.
class forced_utf_path {
 public:
  explicit forced_utf_path(std::uint32_t features) {
    forced_ = features;
    override_.emplace(&platform::syscall_table::processor_features, &forced);
    utf_conversion_reread_features();
  }
  ~forced_utf_path() {
    override_.reset();
    utf_conversion_reread_features();
  }
  forced_utf_path(const forced_utf_path&) = delete;
  forced_utf_path& operator=(const forced_utf_path&) = delete;

 private:
  static std::uint32_t forced() { return forced_; }
  static inline std::uint32_t forced_ = 0;
  std::optional<scoped_syscall<std::uint32_t (*)()>> override_;
};

inline wide_string wide_of(std::u16string_view units) {
  wide_string text;
  for (char16_t u : units) text += static_cast<wide_char>(u);
  return text;
}

inline std::string hex_units(std::u16string_view units) {
  std::string text;
  char unit[8];
  for (char16_t u : units) {
    std::snprintf(unit, sizeof unit, text.empty() ? "%04X" : " %04X", static_cast<unsigned>(u));
    text += unit;
  }
  return text;
}

inline std::string hex_units(const wide_string& text) {
  std::u16string units;
  for (wide_char c : text) units += static_cast<char16_t>(c);
  return hex_units(units);
}

inline std::string hex_bytes(std::string_view bytes) {
  std::string text;
  char byte[8];
  for (char c : bytes) {
    std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    text += byte;
  }
  return text;
}

}  // namespace idmint::test
