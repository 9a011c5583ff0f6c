// "." and ".." in a path resolved on its text, as Windows resolves them before
// any file call: ".." takes away the name before it, whatever that name is (a
// file, a link, or missing), and never climbs above the path's root. Names
// lose the periods and spaces Windows trims from them on the way.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// Each "." and each empty name (a doubled separator) dropped, each ".."
// taking the name before it along. A path that starts with the separator
// keeps one and loses the ".." that would climb above it; a relative path
// keeps the ".." it starts with, and is "." when nothing else is left. A
// final separator stays. The empty path stays empty.
//
// As Win32 trims them: a name followed by a separator loses one final period
// ("a.\b" is "a\b"). With `whole` set, the path goes to a call as it is and
// its last name, when no separator follows it, loses every final period and
// space ("a. ." is "a"; nothing left, no name); without, the path is a folder
// whose entries are listed (path + "\*.*"), so its last name loses one
// period, as the others do. A name of periods only is not trimmed but where it
// is the last, so trimming never makes a "..".
narrow_string resolve_dot_segments(const narrow_string& path, char separator, bool whole = false);

}  // namespace idmint
