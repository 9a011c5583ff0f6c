// "." and ".." in a path resolved on its text, as Windows resolves them before
// any file call: ".." takes away the name before it, whatever that name is (a
// file, a link, or missing), and never climbs above the path's root. Names
// lose the periods and spaces Windows trims from them on the way.
#pragma once

#include "runtime/allocation.h"

#include <cstddef>
#include <string_view>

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

// The same into `out` without taking storage, so a caller that must not fail
// for lack of it (the data folder's lookup) need not: the resolved length,
// or -1 when `capacity` bytes cannot hold it with its zero byte. The result
// is never more than two bytes longer than the path.
long resolve_dot_segments(std::string_view path, char separator, bool whole, char* out,
                          std::size_t capacity);

}  // namespace idmint
