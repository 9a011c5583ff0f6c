// Memory on POSIX systems: sysinfo(2), reported as GlobalMemoryStatus reports
// it to a 32-bit Windows program that is not large-address aware (idmint.exe
// and the usual hosts): each figure is capped at 2 GiB - 1 bytes, as Wine and
// Windows cap them, so both builds give one figure for one machine.
#include "platform/syscalls.h"

#include <sys/sysinfo.h>

#include <cstring>

namespace idmint::posix {
namespace {

constexpr std::uint64_t figure_cap = 0x7FFFFFFFu;
// The user address space of such a program: 2 GiB less the guard regions.
constexpr DWORD user_address_space = 0x7FFE0000u;

DWORD capped(std::uint64_t bytes) {
  return static_cast<DWORD>(bytes > figure_cap ? figure_cap : bytes);
}

}  // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (status == nullptr) return;
  struct sysinfo machine;
  std::memset(&machine, 0, sizeof(machine));
  MEMORYSTATUS result{};
  result.dwLength = sizeof(result);
  if (::sysinfo(&machine) == 0) {
    const std::uint64_t unit = machine.mem_unit == 0 ? 1 : machine.mem_unit;
    const std::uint64_t total = std::uint64_t{machine.totalram} * unit;
    const std::uint64_t available =
        (std::uint64_t{machine.freeram} + std::uint64_t{machine.bufferram}) * unit;
    const std::uint64_t swap_total = std::uint64_t{machine.totalswap} * unit;
    const std::uint64_t swap_free = std::uint64_t{machine.freeswap} * unit;
    result.dwMemoryLoad =
        total == 0
            ? 0
            : static_cast<DWORD>(100 - (available > total ? total : available) * 100 / total);
    result.dwTotalPhys = capped(total);
    result.dwAvailPhys = capped(available);
    result.dwTotalPageFile = capped(total + swap_total);
    result.dwAvailPageFile = capped(available + swap_free);
  }
  result.dwTotalVirtual = user_address_space;
  result.dwAvailVirtual = user_address_space;
  *status = result;
}

}  // namespace idmint::posix
