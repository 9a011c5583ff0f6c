// Windows keeps neither sign where this module can read it without rights.
#include "identity/clone_signs.h"

namespace idmint {

bool vm_generation_counter_present() {
  return false;
}

code_age age_against_machine_identity(const char*) {
  return code_age::unknown;
}

}  // namespace idmint
