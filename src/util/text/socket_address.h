// Chooses the platform's form of socket_address.h; only this header tests the platform.
#pragma once

#if defined(_WIN32)
#include "util/text/socket_address_win32.h"
#else
#include "util/text/socket_address_posix.h"
#endif
