// Chooses the platform's form of syscalls.h; only this header tests the platform.
#pragma once

#if defined(_WIN32)
#include "platform/syscalls_win32.h"
#else
#include "platform/syscalls_posix.h"
#endif
