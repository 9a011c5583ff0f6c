// A system error code as an HRESULT, for entry points that report the
// operating system's last error.
#pragma once

#include "platform/system_types.h"

namespace idmint {

// A positive code e: 0x80070000 with the low 16 bits of e. A code whose
// 32 bits read as a negative number is an HRESULT already and stays as it is.
// 0 says that a call failed without saying why; it still fails, as E_FAIL,
// and never turns into success.
HRESULT hresult_from_error_code(DWORD code);

}  // namespace idmint
