#include "identity/folder_bases.h"

namespace idmint {

const char* temp_folder_base() {
  return "c:\\windows\\temp";
}
const char* root_folder_base() {
  return "c:";
}

bool fallback_folder_usable(const char*) {
  return true;
}

}  // namespace idmint
