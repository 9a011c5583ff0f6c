// GetAdaptersInfo on POSIX systems: the machine's network adapters from sysfs.
//
// Which interfaces are listed:
// - never the loopback interface;
// - only interfaces backed by a hardware device (<if>/device exists). Bridges,
//   veth pairs, tun/tap, bonds, VLANs, ifb, container and virtual machine
//   interfaces are kernel objects without one, so a host that starts thirty
//   containers lists the same adapters and keeps its identifier;
// - only those with a six-byte hardware address, except that a hardware-backed
//   point-to-point line (PPP, SLIP) is listed, with its address or zero bytes,
//   so that its description ("PPP", "SLIP") makes the selection skip it;
// - an SR-IOV virtual function (<if>/device/physfn exists) carries the word
//   "Virtual" in its description, so the selection skips it too.
// Order: ascending interface index, the kernel's order. Description:
// "<ifname> (<driver>)", or "<ifname>" without a bound driver, followed by the
// words above where they apply. Records are as large as on Windows, so the
// selection's buffer holds twelve and a longer list fails as a whole.
#include "identity/adapter_list_posix.h"

#include "identity/address_selection.h"
#include "platform/attribute_file_posix.h"
#include "platform/syscalls.h"
#include "runtime/allocation.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace idmint::posix {
namespace {

static_assert(adapter_buffer_records * adapter_record_stride <= adapter_buffer_size,
              "twelve adapters fit into the selection's buffer");
static_assert((adapter_buffer_records + 1) * adapter_record_stride > adapter_buffer_size,
              "a thirteenth does not");

// Link-layer types of <if>/type (ARPHRD_*) and the flag of <if>/flags.
constexpr long link_ppp = 512;
constexpr long link_slip_first = 256;  // SLIP, CSLIP, SLIP6, CSLIP6
constexpr long link_slip_last = 259;
constexpr long link_loopback = 772;
constexpr unsigned long flag_loopback = 0x8;

// Adapter types of the Windows record (MIB_IF_TYPE_*, IF_TYPE_IEEE80211).
constexpr UINT type_other = 1;
constexpr UINT type_ethernet = 6;
constexpr UINT type_ppp = 23;
constexpr UINT type_slip = 28;
constexpr UINT type_wireless = 71;

constexpr std::size_t address_size = 6;

struct adapter {
  DWORD index = 0;
  narrow_string name;
  narrow_string description;
  BYTE address[address_size] = {};
  UINT type = type_other;
};

narrow_string join(const narrow_string& folder, const char* name) {
  narrow_string path(folder);
  path += '/';
  path += name;
  return path;
}

bool exists(const narrow_string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool read_line(const narrow_string& path, narrow_string& text) {
  char buffer[128];
  std::size_t length = 0;
  if (!read_attribute_line(path.c_str(), buffer, sizeof buffer, length)) return false;
  text.assign(buffer, length);
  return true;
}

bool read_number(const narrow_string& path, unsigned long& value) {
  narrow_string text;
  if (!read_line(path, text) || text.empty()) return false;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, 0);
  return end != nullptr && *end == '\0';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly six bytes written as "xx:xx:xx:xx:xx:xx".
bool parse_address(const narrow_string& text, BYTE* address) {
  if (text.size() != address_size * 3 - 1) return false;
  for (std::size_t i = 0; i < address_size; ++i) {
    const int high = hex_value(text[i * 3]);
    const int low = hex_value(text[i * 3 + 1]);
    if (high < 0 || low < 0) return false;
    if (i + 1 < address_size && text[i * 3 + 2] != ':') return false;
    address[i] = static_cast<BYTE>(high * 16 + low);
  }
  return true;
}

narrow_string driver_name(const narrow_string& interface_folder) {
  const narrow_string link = join(interface_folder, "device/driver");
  char target[MAX_PATH];
  const ssize_t got = ::readlink(link.c_str(), target, sizeof(target) - 1);
  if (got <= 0) return narrow_string();
  target[got] = '\0';
  const char* slash = std::strrchr(target, '/');
  return narrow_string(slash != nullptr ? slash + 1 : target);
}

// False for an interface that is not listed.
bool describe(const narrow_string& root, const char* name, adapter& out) {
  const narrow_string folder = join(root, name);
  unsigned long link_type = 0, flags = 0, index = 0;
  if (!read_number(join(folder, "type"), link_type)) return false;
  if (link_type == link_loopback) return false;
  if (read_number(join(folder, "flags"), flags) && (flags & flag_loopback) != 0) return false;
  if (!exists(join(folder, "device"))) return false;
  if (!read_number(join(folder, "ifindex"), index)) return false;

  const bool ppp = link_type == link_ppp;
  const bool slip = link_type >= link_slip_first && link_type <= link_slip_last;
  narrow_string address_text;
  const bool has_address =
      read_line(join(folder, "address"), address_text) && parse_address(address_text, out.address);
  if (!has_address && !ppp && !slip) return false;

  out.index = static_cast<DWORD>(index);
  out.name = name;
  out.description = name;
  const narrow_string driver = driver_name(folder);
  if (!driver.empty()) {
    out.description += " (";
    out.description += driver;
    out.description += ')';
  }
  if (ppp) {
    out.description += " PPP";
    out.type = type_ppp;
  } else if (slip) {
    out.description += " SLIP";
    out.type = type_slip;
  } else if (exists(join(folder, "wireless")) || exists(join(folder, "phy80211"))) {
    out.type = type_wireless;
  } else {
    out.type = type_ethernet;
  }
  if (exists(join(folder, "device/physfn"))) out.description += " Virtual";
  return true;
}

module_vector<adapter> read_adapters(const char* class_net_root, bool& readable) {
  module_vector<adapter> adapters;
  const narrow_string root(class_net_root);
  DIR* folder = ::opendir(class_net_root);
  readable = folder != nullptr;
  if (folder == nullptr) return adapters;
  try {
    while (const dirent* entry = ::readdir(folder)) {
      if (entry->d_name[0] == '.') continue;
      adapter item;
      if (describe(root, entry->d_name, item)) adapters.push_back(std::move(item));
    }
  } catch (...) {
    ::closedir(folder);
    throw;
  }
  ::closedir(folder);
  std::sort(adapters.begin(), adapters.end(), [](const adapter& a, const adapter& b) {
    return a.index != b.index ? a.index < b.index : a.name < b.name;
  });
  return adapters;
}

void copy_text(char* field, std::size_t field_size, const narrow_string& text) {
  std::snprintf(field, field_size, "%s", text.c_str());
}

}  // namespace

DWORD list_adapters(const char* class_net_root, PIP_ADAPTER_INFO info, PULONG size) {
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  try {
    bool readable = false;
    const module_vector<adapter> adapters = read_adapters(class_net_root, readable);
    if (!readable) return ERROR_NOT_SUPPORTED;
    if (adapters.empty()) return ERROR_NO_DATA;
    const std::size_t needed = adapters.size() * adapter_record_stride;
    if (needed > *size) {
      *size = static_cast<ULONG>(needed);
      return ERROR_BUFFER_OVERFLOW;
    }
    if (info == nullptr || reinterpret_cast<std::uintptr_t>(info) % alignof(IP_ADAPTER_INFO) != 0) {
      return ERROR_INVALID_PARAMETER;
    }
    auto* const base = reinterpret_cast<unsigned char*>(info);
    std::memset(base, 0, needed);
    IP_ADAPTER_INFO* previous = nullptr;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      const adapter& from = adapters[i];
      auto* record = new (base + i * adapter_record_stride) IP_ADAPTER_INFO{};
      record->ComboIndex = from.index;
      copy_text(record->AdapterName, sizeof(record->AdapterName), from.name);
      copy_text(record->Description, sizeof(record->Description), from.description);
      record->AddressLength = address_size;
      std::memcpy(record->Address, from.address, address_size);
      record->Index = from.index;
      record->Type = from.type;
      if (previous != nullptr) previous->Next = record;
      previous = record;
    }
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size) {
  return list_adapters("/sys/class/net", info, size);
}

}  // namespace idmint::posix
