// The transcoder's paths behind utf8_to_utf16 and utf16_to_utf8 on POSIX: a
// scalar one and vector ones for the processors that have their
// instructions. Every path gives the scalar path's result for every input.
//
// UTF-8 text is given with its length and UTF-16 text with its length or
// its terminator; in both the terminating zero follows the text and may be
// read. Outputs are sized exactly by the counts, and no path writes past
// them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmint::utf {

struct paths {
  const char* name;
  // The UTF-16 units of well-formed UTF-8; false for ill-formed text, which
  // then goes to the scalar functions below.
  bool (*count_utf16)(const unsigned char* text, std::size_t length, std::size_t* units);
  // Well-formed UTF-8 into its `units` units.
  void (*to_utf16)(const unsigned char* text, std::size_t length, char16_t* out, std::size_t units);
  std::size_t (*length_utf16)(const char16_t* text);
  // The UTF-8 bytes of any UTF-16 text, unpaired surrogates included.
  std::size_t (*count_utf8)(const char16_t* text, std::size_t length);
  void (*to_utf8)(const char16_t* text, std::size_t length, char* out, std::size_t bytes);
};

// Any UTF-8, ill-formed included.
std::size_t scalar_count_utf16(const unsigned char* text, std::size_t length);
void scalar_to_utf16(const unsigned char* text, std::size_t length, char16_t* out);

extern const paths scalar_paths;
#if defined(__x86_64__) || defined(__i386__)
extern const paths sse41_paths;
extern const paths avx2_paths;
extern const paths avx512_paths;
#endif

// The widest path whose instructions every feature in `features` covers.
const paths& paths_for(std::uint32_t features);

// The chosen path: on the first call, and again on
// utf_conversion_reread_features(), by the processor's features.
const paths& active_paths();

}  // namespace idmint::utf
