// Profile (INI) text as the Windows profile functions read and write it, on a
// byte buffer and with no file access, so any input can be driven through it.
//
// A line "[name]" opens a section; a line "key=value" inside a section is an
// entry. Blanks (spaces and tabs) around names and values are not part of
// them, names match without regard to ASCII case, and where a name occurs
// twice the first occurrence counts. Every other line (comments, text without
// "=", entries before the first section) is kept as it is and never matches.
#pragma once

#include "runtime/allocation.h"

#include <string_view>

namespace idmint {

// The value of `key` in `section`; false when either is missing.
bool profile_lookup(std::string_view text, std::string_view section, std::string_view key,
                    narrow_string& value);

// Whether the names and value can be written so that they read back as given
// (blanks around them aside): no line breaks, a non-empty section name
// without "]", a non-empty key without "=" that does not start with "[" or ";".
bool profile_storable(std::string_view section, std::string_view key, std::string_view value);

// `text` with `key` in `section` set to `value`: the entry's value is replaced
// in place, or the entry is added at the end of the section, or the section
// is added at the end of the text. Every other byte stays as it was; new
// lines end like the text's first line ("\n" when it has none). When the
// value is already stored the text comes back unchanged. The names and value
// must be storable.
narrow_string profile_update(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

}  // namespace idmint
