// Chooses the platform's form of socket_address.h; only this header tests the platform.
#pragma once

#if defined(_WIN32)
#include "text/address/socket_address_win32.h"
#else
#include "text/address/socket_address_posix.h"
#endif
