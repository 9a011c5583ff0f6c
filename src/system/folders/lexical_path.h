// "." and ".." in a path resolved on its text, as Windows resolves them before
// any file call: ".." takes away the name before it, whatever that name is (a
// file, a link, or missing), and never climbs above the path's root.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// Each "." and each empty name (a doubled separator) dropped, each ".."
// taking the name before it along. A path that starts with the separator
// keeps one and loses the ".." that would climb above it; a relative path
// keeps the ".." it starts with, and is "." when nothing else is left. A
// final separator stays. The empty path stays empty.
narrow_string resolve_dot_segments(const narrow_string& path, char separator);

}  // namespace idmint
