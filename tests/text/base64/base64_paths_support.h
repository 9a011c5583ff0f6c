// Forces one Base64 path through the platform seam for the life of a scope,
// so the same cases run through every path this processor can run.
#pragma once

#include "platform/processor_features.h"
#include "platform/syscalls.h"
#include "support/syscall_override.h"
#include "text/base64/base64_paths.h"

#include <cstdint>
#include <vector>

namespace idmint::test {

constexpr base64_path all_base64_paths[] = {base64_path::scalar, base64_path::ssse3,
                                            base64_path::avx2, base64_path::avx512};

inline const char* name_of(base64_path path) {
  switch (path) {
    case base64_path::ssse3:
      return "ssse3";
    case base64_path::avx2:
      return "avx2";
    case base64_path::avx512:
      return "avx512";
    default:
      return "scalar";
  }
}

// The fewest features that give each path.
inline std::uint32_t features_of(base64_path path) {
  using namespace platform;
  switch (path) {
    case base64_path::ssse3:
      return feature_sse2 | feature_ssse3;
    case base64_path::avx2:
      return feature_sse2 | feature_ssse3 | feature_avx2;
    case base64_path::avx512:
      return feature_sse2 | feature_ssse3 | feature_avx2 | feature_avx512f | feature_avx512bw |
             feature_avx512vbmi;
    default:
      return 0;
  }
}

inline bool can_run(base64_path path) {
  const std::uint32_t have = platform::syscalls().processor_features();
  return (have & features_of(path)) == features_of(path);
}

inline std::vector<base64_path> runnable_base64_paths() {
  std::vector<base64_path> paths;
  for (base64_path path : all_base64_paths) {
    if (can_run(path)) paths.push_back(path);
  }
  return paths;
}

class forced_base64_path {
 public:
  explicit forced_base64_path(base64_path path)
      : seam_(&platform::syscall_table::processor_features, forced_features) {
    forced() = features_of(path);
    chosen_ = choose_base64_path();
  }
  forced_base64_path(const forced_base64_path&) = delete;
  forced_base64_path& operator=(const forced_base64_path&) = delete;

  base64_path chosen() const { return chosen_; }

 private:
  static std::uint32_t& forced() {
    static std::uint32_t features = 0;
    return features;
  }
  static std::uint32_t forced_features() { return forced(); }

  // Members end in reverse order: the seam is put back, then the path is
  // chosen again from the real features.
  struct choose_again {
    ~choose_again() { choose_base64_path(); }
  } again_;
  scoped_syscall<std::uint32_t (*)()> seam_;
  base64_path chosen_ = base64_path::scalar;
};

}  // namespace idmint::test
