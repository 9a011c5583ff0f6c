// The runtime library's bounded formatter: printf-style text into a fixed
// buffer, a longer text cut at the buffer's last byte but one.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// At most 259 characters, as the diagnostic texts are bounded.
narrow_string format_bounded(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace idmint
