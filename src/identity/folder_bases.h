// Where the shared data folders go when the machine-wide application data
// folder cannot be had from the shell.
//
// Windows: "c:\windows\temp" and the drive root "c:". POSIX has neither; both
// are "/var/tmp" there, the folder every account can write and that keeps its
// content across restarts.
#pragma once

namespace idmint {

// Base of player_nc_folder.
const char* temp_folder_base();
// Base of product_folder, persist_folder and player_media_folder.
const char* root_folder_base();

// Whether a provider's folder below a fallback base may be used. POSIX: not
// when it exists and another account owns it or any folder on the way to it,
// or can rename it away (its folder is writable by others and not sticky),
// or when a link on the way is not one the safe walk trusts; nor when other
// accounts may write in it and it is not sticky, or when anything in it (the
// INI file) belongs to another account. Windows: always.
bool fallback_folder_usable(const char* path);

}  // namespace idmint
