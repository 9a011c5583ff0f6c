// Chooses the platform's form of system_types.h; only this header tests the platform.
#pragma once

#if defined(_WIN32)
#include "platform/system_types_win32.h"
#else
#include "platform/system_types_posix.h"
#endif

#include <cstddef>

namespace idmint::platform {

// Buffers handed to the platform's calls start at a cache line, so the C
// library's string and copy functions take the same steps on every call,
// wherever the stack happens to lie.
inline constexpr std::size_t call_buffer_alignment = 64;

}  // namespace idmint::platform
