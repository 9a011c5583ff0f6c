// Case mapping of the 26 ASCII letters only; every other byte, including
// zero bytes and bytes of 128 and above, is copied unchanged.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

narrow_string to_upper_ascii(const narrow_string& text);
narrow_string to_lower_ascii(const narrow_string& text);

}  // namespace idmint
