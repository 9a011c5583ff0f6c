// Windows system declarations used by the portable code through the seam.
#pragma once

#include "idmint/com_types.h"

#include <windows.h>
#include <iphlpapi.h>
#include <shlobj.h>
#include <winsock2.h>
#include <winsvc.h>
#include <winver.h>

#include <cstdint>

namespace idmint::platform {

// Separator of path components in the folder texts the module builds.
inline constexpr char path_separator = '\\';

}  // namespace idmint::platform
