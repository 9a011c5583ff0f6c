// GUIDs and their braced registry text, 38 characters:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hexadecimal digits.
#pragma once

#include "platform/system_types.h"
#include "runtime/allocation.h"

namespace idmint {

// An empty string in the one case the system cannot give the text (no
// memory for it).
narrow_string guid_to_string(const GUID& guid);

// Reads the text up to its first zero byte. Digits of either case are
// accepted; text of any other shape (no braces, a wrong length, a character
// out of place, anything after the closing brace) gives the all-zero GUID.
GUID string_to_guid(const narrow_string& text);

}  // namespace idmint
