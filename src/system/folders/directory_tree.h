// Creating, emptying, removing and inspecting folders on the local file
// system. Paths use the platform's one separator ("\" on Windows, "/" on
// POSIX; the other slash is an ordinary character).
//
// `wide` clear: the path goes to the system unchanged, in the process's
// narrow code page. `wide` set: the path is UTF-8 and goes to the system in
// its wide form (UTF-16 on Windows; on POSIX, whose file names are bytes, the
// same UTF-8 after a round trip through UTF-16), and names found on disk are
// compared and joined as UTF-8, so any file name can be handled.
//
// Every function reports by its result only and stops at the first failure;
// what was done before it stays done. Concurrent changes to the same folder
// can make a deletion fail or an emptiness test out of date.
//
// No function follows a link below the path it is given: a link to a folder
// found inside a tree is removed as a link, and what it points to is left
// alone. On POSIX the path itself is not followed either when it is the link,
// a link on the way that another account can have made stops the call, a
// relative path still ending in ".." once its dot segments are resolved is
// refused, and a tree more than 128 folders deep is not removed.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// Creates the folders of `path` from the top down (the text before the first
// separator, a drive or nothing, is never created; a folder that already
// exists counts as made). Then, with `grant_access` clear, creates `path`
// itself: true when it exists as a folder afterwards, even if a folder above
// could not be made. With `grant_access` set, `path` must already exist and
// is opened to all local users (grant_users_access): true when every folder
// above was made and the grant succeeded.
bool create_directory_path(const narrow_string& path, bool grant_access, bool wide);

// Deletes everything inside the folder, depth first, and leaves the folder.
// True when the folder cannot be listed (it does not exist, for one). A file
// that cannot be deleted (read-only, or in a folder the caller may not write)
// makes it false.
bool delete_directory_contents(const narrow_string& path, bool wide);

// Empties the folder and then removes it; true only when it was removed.
bool remove_directory_tree(const narrow_string& path, bool wide);

// False when the folder holds anything; true when it holds nothing or cannot
// be listed.
bool is_directory_empty(const narrow_string& path, bool wide);

}  // namespace idmint
