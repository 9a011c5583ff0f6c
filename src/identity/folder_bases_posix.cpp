#include "identity/folder_bases.h"

namespace idmint {

const char* temp_folder_base() {
  return "/var/tmp";
}
const char* root_folder_base() {
  return "/var/tmp";
}

}  // namespace idmint
