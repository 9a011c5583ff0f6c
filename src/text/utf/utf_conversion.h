// UTF-8 narrow text and UTF-16 wide text, both ways, for the wide system
// calls and the names they give back.
//
// Neither conversion reports anything. A null pointer or an empty text gives
// an empty result. Ill-formed input becomes U+FFFD, one for every ill-formed
// piece: an unpaired surrogate, or a byte that cannot start a sequence, or
// the longest start of a sequence that stays well formed — where the second
// byte of a three- or four-byte sequence is a continuation byte that makes it
// overlong, a surrogate or above U+10FFFF, that byte belongs to the piece.
//
// On Windows the system converts (code page CP_UTF8, flags 0). On POSIX a
// transcoder of our own does, with the rule above; it sizes each result
// exactly and takes the widest vector path the processor runs (SSE4.1, AVX2,
// AVX-512), each giving the same result for every input.
//
// Where they differ: Wine's conversion, given a four-byte lead byte followed
// by one more byte at the end of the text ("\xF1a", "\xF4\xC1"), takes that
// byte and the terminator as part of the piece and gives one U+FFFD. Our
// transcoder gives U+FFFD U+0061 and U+FFFD U+FFFD, as Windows documents it
// (every ill-formed sequence replaced, nothing after it dropped): a valid
// character is never swallowed.
#pragma once

#include "runtime/allocation.h"

#include <cstdint>

namespace idmint {

// Zero-terminated UTF-16 in, UTF-8 out.
narrow_string utf16_to_utf8(const wide_char* text);

// Zero-terminated UTF-8 in, UTF-16 out.
wide_string utf8_to_utf16(const char* text);

// The path the conversions take on a processor with `features`
// (processor_feature flags): "scalar", "sse4.1", "avx2", "avx512" or
// "avx512vbmi2" on POSIX, "system" on Windows.
const char* utf_conversion_path(std::uint32_t features);

// The path the conversions take now.
const char* utf_conversion_active_path();

// Chooses the conversions' path again, by the processor's features as the
// platform seam reports them; the first conversion chooses the same way.
void utf_conversion_reread_features();

}  // namespace idmint
