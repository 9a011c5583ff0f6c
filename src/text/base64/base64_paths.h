// Which code base64_encode and base64_decode run: the portable one, or a
// vector path for the widest instruction set extension the processor has.
// Every path gives the same result for every input.
//
// Inputs whose result fits the string's inline buffer take the portable code
// on every path. The path is chosen from the processor_features entry of the
// platform seam on the first longer call of either function, and again on
// each call of choose_base64_path (a test that replaces the entry calls it to
// force a path). Choosing is thread-safe; calls made meanwhile take either
// path.
#pragma once

#include <cstdint>

namespace idmint {

enum class base64_path { scalar, ssse3, avx2, avx512 };

// The widest path a processor with these features (platform/processor_features.h)
// can run: AVX-512 needs F, BW and VBMI.
base64_path base64_path_for(std::uint32_t features);

// Reads the features through the seam and sets the path of both functions.
base64_path choose_base64_path();

}  // namespace idmint
