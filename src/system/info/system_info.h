// Queries that describe the machine and the process in compact codes and short
// texts. Each asks the platform once and keeps nothing between calls; on a
// false result an out-record keeps what it held.
#pragma once

#include "runtime/allocation.h"
#include "system/info/file_version.h"

#include <cstdint>

namespace idmint {

struct ie_info {
  std::int32_t ie_kind;  // 1 to 4 for versions 6 to 9, 0 for any other
  narrow_string version;
};

struct os_info {
  std::int32_t os_kind;  // see read_os_version
  narrow_string service_pack;
  narrow_string version_code;  // "M<major>m<minor>B<build>P<platform>"
};

struct memory_info {
  std::uint32_t total_mib;
  narrow_string text;  // "Mp<bytes>"
};

struct user_info {
  narrow_string user_name;
  narrow_string extra;
};

struct environment_info {
  std::int32_t network_kind;
  narrow_string language;
  narrow_string screen;
  narrow_string extra;
};

// The platform identifier a Linux system reports in its version record, beside
// Windows's 0 to 3 ('L'); such a system has os_kind os_kind_linux.
inline constexpr std::uint32_t linux_platform_id = 76;
inline constexpr std::int32_t os_kind_linux = 10;

// Whether the process may lock the service manager's database, a right that
// needs administrative privileges.
bool can_lock_service_database();

// Of the IPv4 interfaces, loopback ones aside: 0 local network only, 2
// point-to-point only, 1 both, -1 neither or no answer.
std::int32_t network_connection_kind();

bool read_ie_version(ie_info& info);
bool read_flash_version(narrow_string& text);
bool read_user_name(user_info& info);
bool read_os_version(os_info& info);
bool read_memory_size(memory_info& info);

// "EN_US", "CHN_PRC" or "LANG<hex>".
narrow_string system_language_code();

// "<width>*<height>" of the primary screen.
narrow_string screen_size_text();

bool read_environment_info(environment_info& info);

}  // namespace idmint
