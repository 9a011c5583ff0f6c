#include "runtime/bounded_format.h"

#include <cstdarg>
#include <cstdio>

namespace idmint {

narrow_string format_bounded(const char* format, ...) {
  char text[260];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  if (length < 0) return narrow_string();
  return narrow_string(text);
}

}  // namespace idmint
