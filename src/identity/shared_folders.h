// The machine-wide shared data folders: sub-folders of the common application
// data folder that every account of the machine uses.
//
// Each provider returns the folder's full path, ending in the platform's
// separator. With create true the missing folders on the way are made; when a
// provider had to make the base folder itself (the shell gave no folder and
// the fallback base is missing), it opens that base to the local users group,
// so the folders below inherit that access. Creation failures are not
// reported: the path comes back all the same and a later file operation in it
// fails.
//
// A folder below a fallback base that another account holds is not used
// (see fallback_folder_usable): the result is then empty, as below.
//
// Paths are built in a buffer of MAX_PATH characters. A path that would not
// fit (with its terminating zero) is never cut: the provider stops, creates
// nothing more and returns an empty string, which callers take as "no
// folder".
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// base\QuorlanVideo\TarvexPlayer9\TarvexNC\ ; fallback base: temp_folder_base().
narrow_string player_nc_folder(bool create);
// base\Tarvex\ ; fallback base: root_folder_base().
narrow_string product_folder(bool create);
// base\Persist\ ; fallback base: root_folder_base().
narrow_string persist_folder(bool create);
// base\QuorlanVideo\TarvexPlayer9\TarvexMediaQL9\ ; creates nothing. When the
// shell gives no folder the base is root_folder_base(), as for the others.
narrow_string player_media_folder();

}  // namespace idmint
