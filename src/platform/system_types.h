// Chooses the platform's form of system_types.h; only this header tests the platform.
#pragma once

#if defined(_WIN32)
#include "platform/system_types_win32.h"
#else
#include "platform/system_types_posix.h"
#endif
