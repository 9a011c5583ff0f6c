// Chooses the platform's form of com_types.h; only this header tests the platform.
#pragma once

#if defined(_WIN32)
#include "idmint/com_types_win32.h"
#else
#include "idmint/com_types_posix.h"
#endif
