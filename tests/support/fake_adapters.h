// Fakes of the adapter list and the volume query behind the seam.
//
// A test points g_adapters and g_volume at its own records and installs
// fake_get_adapters_info / fake_get_volume_information in the seam. The
// adapter fake lays its adapters into the caller's buffer as the system does
// (linked records from the start of the buffer), reports ERROR_BUFFER_OVERFLOW
// with the needed size when they do not fit, and records how it was called;
// the volume fake records its arguments.
#pragma once

#include "platform/syscalls.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace idmint::test {

using address = std::vector<BYTE>;

struct fake_adapter {
  std::string description;
  address bytes;
};

// The adapters the fake GetAdaptersInfo lays into the caller's buffer, in order.
struct adapter_list_fake {
  std::vector<fake_adapter> adapters;
  std::vector<std::string> names;  // system names by index; beyond: "{adapter-<index>}"
  DWORD result = ERROR_SUCCESS;    // anything else fails without touching the buffer
  int calls = 0;
  ULONG size_given = 0;
  bool aligned = false;
};
inline adapter_list_fake* g_adapters = nullptr;

inline DWORD WINAPI fake_get_adapters_info(PIP_ADAPTER_INFO info, PULONG size) {
  adapter_list_fake& fake = *g_adapters;
  ++fake.calls;
  fake.size_given = *size;
  fake.aligned = reinterpret_cast<std::uintptr_t>(info) % alignof(IP_ADAPTER_INFO) == 0;
  if (fake.result != ERROR_SUCCESS) return fake.result;
  if (fake.adapters.empty()) return ERROR_NO_DATA;
  const ULONG needed = static_cast<ULONG>(fake.adapters.size() * sizeof(IP_ADAPTER_INFO));
  if (needed > *size) {
    *size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(info, 0, needed);
  for (std::size_t i = 0; i < fake.adapters.size(); ++i) {
    IP_ADAPTER_INFO& record = info[i];
    const fake_adapter& from = fake.adapters[i];
    std::snprintf(record.Description, sizeof(record.Description), "%s", from.description.c_str());
    if (i < fake.names.size()) {
      std::snprintf(record.AdapterName, sizeof(record.AdapterName), "%s", fake.names[i].c_str());
    } else {
      std::snprintf(record.AdapterName, sizeof(record.AdapterName), "{adapter-%u}",
                    static_cast<unsigned>(i));
    }
    record.AddressLength = static_cast<UINT>(from.bytes.size());
    std::memcpy(record.Address, from.bytes.data(), from.bytes.size());
    record.Index = static_cast<DWORD>(i + 1);
    record.Next = i + 1 < fake.adapters.size() ? &info[i + 1] : nullptr;
  }
  return ERROR_SUCCESS;
}

struct volume_fake {
  BOOL result = TRUE;
  DWORD serial = 0;
  int calls = 0;
  std::string root;
  DWORD name_size = 0;
  bool name_given = false;
  bool serial_given = false;
  bool others_null = false;
};
inline volume_fake* g_volume = nullptr;

inline BOOL WINAPI fake_get_volume_information(LPCSTR root, LPSTR name, DWORD name_size,
                                               LPDWORD serial, LPDWORD max_component, LPDWORD flags,
                                               LPSTR fs_name, DWORD fs_name_size) {
  volume_fake& fake = *g_volume;
  ++fake.calls;
  fake.root = root != nullptr ? root : "<null>";
  fake.name_given = name != nullptr;
  fake.name_size = name_size;
  fake.serial_given = serial != nullptr;
  fake.others_null =
      max_component == nullptr && flags == nullptr && fs_name == nullptr && fs_name_size == 0;
  if (!fake.result) return FALSE;
  if (name != nullptr && name_size > 0) name[0] = '\0';
  if (serial != nullptr) *serial = fake.serial;
  return TRUE;
}

// Installs both fakes, over records of its own, for the life of a scope.
class identity_fakes {
 public:
  identity_fakes() : saved_(platform::syscalls()) {
    g_adapters = &adapters;
    g_volume = &volume;
    platform::syscalls().GetAdaptersInfo = fake_get_adapters_info;
    platform::syscalls().GetVolumeInformationA = fake_get_volume_information;
  }
  ~identity_fakes() {
    platform::syscalls().GetAdaptersInfo = saved_.GetAdaptersInfo;
    platform::syscalls().GetVolumeInformationA = saved_.GetVolumeInformationA;
    g_adapters = nullptr;
    g_volume = nullptr;
  }
  identity_fakes(const identity_fakes&) = delete;
  identity_fakes& operator=(const identity_fakes&) = delete;

  adapter_list_fake adapters;
  volume_fake volume;

 private:
  platform::syscall_table saved_;
};

}  // namespace idmint::test
