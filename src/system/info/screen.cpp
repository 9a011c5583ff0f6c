#include "system/info/system_info.h"

#include "platform/syscalls.h"
#include "text/numbers/decimal_text.h"

namespace idmint {

narrow_string screen_size_text() {
  const platform::syscall_table& sys = platform::syscalls();
  narrow_string text = number_to_string(static_cast<int>(sys.GetSystemMetrics(SM_CXSCREEN)));
  text += '*';
  text += number_to_string(static_cast<int>(sys.GetSystemMetrics(SM_CYSCREEN)));
  return text;
}

}  // namespace idmint
