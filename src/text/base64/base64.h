// Base64 (RFC 4648, section 4: the standard alphabet and '=' padding) over
// narrow strings used as byte strings, written as one unbroken line.
//
// The decoder never reports an error and checks nothing. Well-formed text
// decodes exactly. Other text is still taken in whole groups of four
// characters with no character skipped; a '=' in the second to fourth place
// of any group drops one byte from the result length, and a character outside
// the alphabet reads as the digit value 0. The result holds
// floor(3n / 4) bytes, less one per such pad, for n characters; a byte of that
// length that no group computes (a pad's place, or the tail past the last
// whole group) is zero, and a computed byte past that length is dropped.
//
// Both run on the widest vector path the processor has (base64_paths.h);
// every path gives the same result for every input.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// 4 * ceil(n / 3) characters for n bytes; zero bytes are ordinary data.
narrow_string base64_encode(const narrow_string& bytes);

narrow_string base64_decode(const narrow_string& text);

}  // namespace idmint
