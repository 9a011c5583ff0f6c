#include "identity/folder_bases.h"

#include "system/access/safe_paths_posix.h"

#include <cerrno>

namespace idmint {

const char* temp_folder_base() {
  return "/var/tmp";
}
const char* root_folder_base() {
  return "/var/tmp";
}

// A missing folder is no risk: nothing can be read from it, and writing into
// it fails.
bool fallback_folder_usable(const char* path) {
  const int error = posix::check_folder_held_by_us(path);
  return error == 0 || error == ENOENT;
}

}  // namespace idmint
