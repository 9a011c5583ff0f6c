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

}  // namespace idmint
