// A fake adapter list behind the seam's GetAdaptersInfo, and a fake volume.
//
// While a fake_adapters object lives, GetAdaptersInfo lays its adapters into
// the caller's buffer as the system does (linked records from the start of
// the buffer), reports ERROR_BUFFER_OVERFLOW when they do not fit, and counts
// its calls. fake_volume does the same for the volume serial.
#pragma once

#include "platform/syscalls.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace idmint::test {

struct fake_adapter {
  const char* description;
  std::array<BYTE, 6> address;
};

class fake_adapters {
 public:
  fake_adapters(std::initializer_list<fake_adapter> adapters)
      : saved_(platform::syscalls().GetAdaptersInfo) {
    list() = adapters;
    calls() = 0;
    platform::syscalls().GetAdaptersInfo = &enumerate;
  }
  explicit fake_adapters(const std::vector<fake_adapter>& adapters)
      : saved_(platform::syscalls().GetAdaptersInfo) {
    list() = adapters;
    calls() = 0;
    platform::syscalls().GetAdaptersInfo = &enumerate;
  }
  ~fake_adapters() { platform::syscalls().GetAdaptersInfo = saved_; }
  fake_adapters(const fake_adapters&) = delete;
  fake_adapters& operator=(const fake_adapters&) = delete;

  static int& calls() {
    static int count = 0;
    return count;
  }

 private:
  static std::vector<fake_adapter>& list() {
    static std::vector<fake_adapter> adapters;
    return adapters;
  }

  static DWORD WINAPI enumerate(PIP_ADAPTER_INFO info, PULONG size) {
    ++calls();
    const auto& adapters = list();
    if (adapters.empty()) return ERROR_NO_DATA;
    const ULONG needed = static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
    if (info == nullptr || *size < needed) {
      *size = needed;
      return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(info, 0, needed);
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      IP_ADAPTER_INFO& record = info[i];
      record.Next = i + 1 < adapters.size() ? &info[i + 1] : nullptr;
      std::strncpy(record.Description, adapters[i].description, sizeof(record.Description) - 1);
      record.AddressLength = 6;
      std::memcpy(record.Address, adapters[i].address.data(), 6);
      record.Index = static_cast<DWORD>(i + 1);
    }
    return ERROR_SUCCESS;
  }

  decltype(platform::syscall_table::GetAdaptersInfo) saved_;
};

// The volume query: a serial, or failure when none is given.
class fake_volume {
 public:
  explicit fake_volume(bool succeeds, DWORD serial = 0)
      : saved_(platform::syscalls().GetVolumeInformationA) {
    state() = {succeeds, serial};
    platform::syscalls().GetVolumeInformationA = &query;
  }
  ~fake_volume() { platform::syscalls().GetVolumeInformationA = saved_; }
  fake_volume(const fake_volume&) = delete;
  fake_volume& operator=(const fake_volume&) = delete;

 private:
  struct volume_state {
    bool succeeds;
    DWORD serial;
  };
  static volume_state& state() {
    static volume_state s{};
    return s;
  }
  static BOOL WINAPI query(LPCSTR, LPSTR, DWORD, LPDWORD serial, LPDWORD, LPDWORD, LPSTR, DWORD) {
    if (!state().succeeds) return FALSE;
    *serial = state().serial;
    return TRUE;
  }

  decltype(platform::syscall_table::GetVolumeInformationA) saved_;
};

}  // namespace idmint::test
