// The anchors in the shape of our functions: one call from the input to an
// owned string of the module's string types, compiled in a unit of their own
// so that neither side is inlined into the benchmark loop.
#pragma once

#include "runtime/allocation.h"

namespace idmint::bench {

narrow_string modp_encode(const narrow_string& bytes);
narrow_string modp_decode(const narrow_string& text);
narrow_string openssl_encode(const narrow_string& bytes);
narrow_string openssl_decode(const narrow_string& text);
// The floor for a codec whose result is this string: one block of its size
// taken from the module's allocator and the bytes copied in.
narrow_string alloc_copy_bytes(const narrow_string& result);

// UTF anchors.
wide_string icu_to_utf16(const char* text);
narrow_string icu_to_utf8(const wide_char* text);
wide_string utfcpp_to_utf16(const char* text);
narrow_string utfcpp_to_utf8(const wide_char* text);
// A new result of the same size, copied from the expected one: the floor of
// any conversion into an owned string.
wide_string alloc_copy(const wide_string& result);
narrow_string alloc_copy(const narrow_string& result);

}  // namespace idmint::bench
