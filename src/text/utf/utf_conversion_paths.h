// The transcoder's paths behind utf8_to_utf16 and utf16_to_utf8 on POSIX: a
// scalar one and vector ones for the processors that have their
// instructions. Every path gives the scalar path's result for every input.
//
// Texts are zero-terminated, and the terminator may be read. Outputs are
// sized exactly by the counts, and no path writes past them.
#pragma once

#include "runtime/allocation.h"

#include <cstddef>
#include <cstdint>

namespace idmint::utf {

struct paths {
  const char* name;
  // The length of UTF-8 text and the UTF-16 units it has if well formed;
  // false for text known to be ill formed (and any text on the scalar path),
  // which then goes to the scalar functions below. On true, units equals
  // length only for ASCII text. A path may count without checking and leave
  // the check to to_utf16.
  bool (*measure_utf8)(const unsigned char* text, std::size_t* length, std::size_t* units);
  // UTF-8 that measured `units` into that many units; false, having written
  // anything within them, for ill-formed text.
  bool (*to_utf16)(const unsigned char* text, std::size_t length, char16_t* out, std::size_t units);
  // The length of UTF-16 text; returns its UTF-8 bytes, unpaired surrogates
  // included.
  std::size_t (*measure_utf16)(const char16_t* text, std::size_t* length);
  void (*to_utf8)(const char16_t* text, std::size_t length, char* out, std::size_t bytes);
  // ASCII text copied into its result as it is built, with no clearing first.
  wide_string (*widen_ascii)(const unsigned char* text, std::size_t length);
  narrow_string (*narrow_ascii)(const char16_t* text, std::size_t length);
};

// Any UTF-8, ill-formed included.
std::size_t scalar_count_utf16(const unsigned char* text, std::size_t length);
// Returns the end of the units written.
char16_t* scalar_to_utf16(const unsigned char* text, std::size_t length, char16_t* out);

extern const paths scalar_paths;
#if defined(__x86_64__) || defined(__i386__)
extern const paths sse41_paths;
extern const paths avx2_paths;
extern const paths avx512_paths;
extern const paths avx512_vbmi2_paths;
#endif

// The widest path whose instructions every feature in `features` covers.
const paths& paths_for(std::uint32_t features);

// The chosen path: on the first call, and again on
// utf_conversion_reread_features(), by the processor's features.
const paths& active_paths();

}  // namespace idmint::utf
