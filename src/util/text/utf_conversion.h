// UTF-8 narrow text and UTF-16 wide text, both ways, for the wide system
// calls and the names they give back.
//
// Neither conversion reports anything. A null pointer or an empty text gives
// an empty result. Ill-formed input is converted as the Windows conversions
// (code page CP_UTF8, flags 0) convert it: every ill-formed piece becomes
// U+FFFD. A piece is an unpaired surrogate, or a byte that cannot start a
// sequence, or the longest start of a sequence that stays well formed — where
// the second byte of a three- or four-byte sequence is a continuation byte
// that makes it overlong, a surrogate or above U+10FFFF, that byte belongs to
// the piece.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// Zero-terminated UTF-16 in, UTF-8 out.
narrow_string utf16_to_utf8(const wide_char* text);

// Zero-terminated UTF-8 in, UTF-16 out.
wide_string utf8_to_utf16(const char* text);

}  // namespace idmint
