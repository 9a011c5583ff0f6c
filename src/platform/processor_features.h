// Instruction set extensions of the processor this process runs on, as the
// vector paths of the text utilities need them. Each flag is set only when
// both the processor and the operating system support it (the OS saves the
// wider registers), so a path chosen by these flags never faults.
#pragma once

#include <cstdint>

namespace idmint::platform {

enum processor_feature : std::uint32_t {
  feature_sse2 = 1u << 0,
  feature_ssse3 = 1u << 1,
  feature_sse41 = 1u << 2,
  feature_avx2 = 1u << 3,
  feature_bmi2 = 1u << 4,
  feature_avx512f = 1u << 5,
  feature_avx512bw = 1u << 6,
  feature_avx512vl = 1u << 7,
  feature_avx512vbmi = 1u << 8,
  feature_avx512vbmi2 = 1u << 9,
};

// The features of this processor, read once with the compiler's CPUID support.
std::uint32_t detect_processor_features();

}  // namespace idmint::platform
