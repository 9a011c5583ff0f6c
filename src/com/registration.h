// The registration entry points' work. The module ships no registration
// scripts: the lookup of the first class's script resource fails, and that
// failure is the result; nothing is written or removed.
#pragma once

#include "idmint/com_types.h"

namespace idmint {

HRESULT register_classes();
HRESULT unregister_classes();

// The thread's last error as an HRESULT: 0x80070000 with the low 16 bits of
// a positive code; a negative code unchanged. A call that failed without
// setting an error still fails, with E_FAIL.
HRESULT hresult_from_last_error();

}  // namespace idmint
