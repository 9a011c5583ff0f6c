// Opening shared folders to every local account.
//
// Windows: the entry added is "allowed, GENERIC_ALL, inherited by files and
// folders (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)" for the local group
// "Users"; explicit entries for that group that came before the inherited
// ones are replaced, every other entry is kept in its place and the
// descriptor keeps its automatic inheritance or protection state.
//
// POSIX: the same on POSIX access lists: the group "users" gets rwx in the
// access list and, for a folder, in the default list, so what is created
// below inherits it; earlier entries for that group are replaced, every other
// entry is kept and the mask is recomputed. The path is reached without
// following a link another account can have made, and a path that names a
// link fails: its target's access is never changed.
//
// Either way the result is true only when the new list was written; on any
// failure it is false and the path's access is unchanged.
#pragma once

#include "platform/system_types.h"
#include "runtime/allocation.h"

namespace idmint {

bool grant_users_access(const char* path);
bool grant_users_access(const wide_char* path);

// A descriptor for objects that every local account is to open: an explicit
// access list holding the entry grant_users_access adds (never a null list,
// which would open the object to anyone). Windows: the list is shared,
// process-wide and never freed, so the descriptor stays usable for the
// process's life. POSIX: see SECURITY_DESCRIPTOR in system_types_posix.h.
PSECURITY_DESCRIPTOR init_open_security_descriptor(SECURITY_DESCRIPTOR* descriptor);

// Length, the given descriptor, handle not inherited.
SECURITY_ATTRIBUTES* init_security_attributes(SECURITY_ATTRIBUTES* attributes,
                                              SECURITY_DESCRIPTOR* descriptor);

}  // namespace idmint
