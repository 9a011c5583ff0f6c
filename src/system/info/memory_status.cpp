#include "system/info/system_info.h"

#include "platform/syscalls.h"
#include "text/numbers/decimal_text.h"

namespace idmint {

bool read_memory_size(memory_info& info) {
  MEMORYSTATUS status{};
  status.dwLength = sizeof(status);
  platform::syscalls().GlobalMemoryStatus(&status);
  // A 32-bit figure: the 32-bit view of the memory, whatever the machine holds.
  const std::uint32_t bytes = static_cast<std::uint32_t>(status.dwTotalPhys);
  info.total_mib = bytes >> 20;
  info.text = "Mp";
  info.text += number_to_string(static_cast<unsigned long long>(bytes));
  return true;
}

}  // namespace idmint
