#include "platform/processor_features.h"

namespace idmint::platform {

std::uint32_t detect_processor_features() {
#if defined(__i386__) || defined(__x86_64__)
  // The compiler's runtime checks XGETBV too, so AVX flags imply OS support.
  __builtin_cpu_init();
  std::uint32_t features = 0;
  if (__builtin_cpu_supports("sse2")) features |= feature_sse2;
  if (__builtin_cpu_supports("ssse3")) features |= feature_ssse3;
  if (__builtin_cpu_supports("sse4.1")) features |= feature_sse41;
  if (__builtin_cpu_supports("avx2")) features |= feature_avx2;
  if (__builtin_cpu_supports("bmi2")) features |= feature_bmi2;
  if (__builtin_cpu_supports("avx512f")) features |= feature_avx512f;
  if (__builtin_cpu_supports("avx512bw")) features |= feature_avx512bw;
  if (__builtin_cpu_supports("avx512vl")) features |= feature_avx512vl;
  if (__builtin_cpu_supports("avx512vbmi")) features |= feature_avx512vbmi;
  if (__builtin_cpu_supports("avx512vbmi2")) features |= feature_avx512vbmi2;
  return features;
#else
  return 0;
#endif
}

}  // namespace idmint::platform
