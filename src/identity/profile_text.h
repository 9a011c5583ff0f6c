// Profile (INI) text as the Windows profile functions read and write it, on a
// byte buffer and with no file access, so any input can be driven through it.
//
// Lines end in LF, CR LF or a lone CR. Blanks are spaces and tabs. A line
// whose first non-blank byte is "[" opens a section, named by the text up to
// its first "]" (or to the line end when there is none), blanks around it
// dropped. A line "key=value" inside a section is an entry: the key is the
// text before the first "=", the value the text after it, each without the
// blanks around it (vertical tabs count as blanks around a value), and one
// pair of matching quotes (double or single) around the value is removed.
// Names match without regard to ASCII case. Only the first section of a name
// is searched, and its first entry of a key counts. Every other line
// (comments starting with ";", text without "=", entries before the first
// section) is kept as it is and never matches.
//
// The section argument loses only the spaces around it, the key argument its
// blanks, as the Windows functions take them.
#pragma once

#include "runtime/allocation.h"

#include <string_view>

namespace idmint {

// The value of `key` in `section`, a view into `text`; false when either is
// missing. One pass over the bytes, nothing copied.
bool profile_lookup(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view& value);

// profile_lookup over a long text read piece by piece: each piece holds
// whole lines and follows the one before it. `state` starts as
// looking_for_section and carries what the pieces so far held; once it is
// done, no later piece can hold the entry. True, with `value` a view into
// the piece, when this piece holds it.
enum class profile_piece_state { looking_for_section, in_section, done };
bool profile_lookup_piece(std::string_view piece, std::string_view section, std::string_view key,
                          profile_piece_state& state, std::string_view& value);

// Whether the names and value can be written so that the file keeps its form
// and the entry reads back in its section: no line breaks anywhere; a section
// name that is not empty, has no "]" and does not start or end with a tab; a
// key that is not empty, has no "=" and does not start with "[" or ";".
bool profile_storable(std::string_view section, std::string_view key, std::string_view value);

// `text` with `key` in `section` set to `value`, the value stored exactly as
// given: the entry's value is replaced in place, or the entry is added after
// the section's last line that is not blank, or the section is added at the
// end of the text. Every other byte stays as it was; new lines end like the
// text's first line ("\n" when it has none). When the stored value text is
// already `value` the text comes back unchanged. The names and value must be
// storable.
narrow_string profile_update(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// `text` without the entry that profile_lookup finds for `key` in `section`:
// its whole line, with the line end, goes; every other byte stays. The text
// unchanged when there is no such entry.
narrow_string profile_remove(std::string_view text, std::string_view section, std::string_view key);

}  // namespace idmint
