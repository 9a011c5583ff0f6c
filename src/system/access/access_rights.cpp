#include "system/access/access_rights.h"

namespace idmint {

SECURITY_ATTRIBUTES* init_security_attributes(SECURITY_ATTRIBUTES* attributes,
                                              SECURITY_DESCRIPTOR* descriptor) {
  attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
  attributes->lpSecurityDescriptor = descriptor;
  attributes->bInheritHandle = FALSE;
  return attributes;
}

}  // namespace idmint
