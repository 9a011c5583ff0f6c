#include "runtime/bounded_format.h"

#include <cstdarg>
#include <cstdio>

namespace idmint {

narrow_string format_bounded(const char* format, ...) {
  char text[260];
  va_list arguments;
  va_start(arguments, format);
  const int length = _vsnprintf_s(text, sizeof(text), _TRUNCATE, format, arguments);
  va_end(arguments);
  // -1 is the cut text, which _TRUNCATE leaves terminated.
  if (length < 0 && text[0] == '\0') return narrow_string();
  return narrow_string(text);
}

}  // namespace idmint
