// Reading and writing one registry value named by a single text path:
// "<root name>\<sub key>\<value name>", for example
// "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Internet Explorer\Version".
//
// The root name is the text before the first backslash, the value name the
// text after the last one (empty: the key's default value), and the sub key
// whatever lies between them, passed to the platform unchanged (it may be
// empty). A path with fewer than two backslashes does not split.
//
// Each call opens its own key, performs one query or one write, and closes
// the key on every path; nothing is shared between calls, and nothing raises.
// The wide forms take the value name as UTF-8 and exchange text data in
// UTF-16; the root and the sub key always go to the narrow calls.
#pragma once

#include "runtime/allocation.h"
#include "platform/system_types.h"

#include <cstdint>

namespace idmint {

// Status of the core functions when the path does not split or its root name
// is not one of the six below; any other non-zero status is the platform's
// error code from opening, creating, querying or setting.
inline constexpr std::int32_t registry_path_error = 0x7FFFFFFF;

// Splits at the first and the last backslash. False, with the outputs
// unchanged, when the path has fewer than two backslashes.
bool split_registry_path(const narrow_string& path, narrow_string& root, narrow_string& sub_key,
                         narrow_string& value_name);

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
// "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_DYN_DATA", in any letter case;
// any other name (HKLM included) gives null.
HKEY registry_root_from_name(const char* name);

// Queries the value into data: size holds the buffer's size in bytes and
// receives the data's size; type receives the value's type. A buffer too small
// gives the platform's more-data status.
std::int32_t registry_query_value(const narrow_string& path, BYTE* data, std::uint32_t& size,
                                  std::uint32_t& type);
std::int32_t registry_query_value_w(const narrow_string& path, BYTE* data, std::uint32_t& size,
                                    std::uint32_t& type);

// Creates the key and any missing keys above it, then sets the value. Text
// data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) that do not end in a zero byte
// (narrow) or unit (wide) must be readable one byte or unit past `size`: the
// platform's set call reads it there and, when it is zero, stores it too.
std::int32_t registry_set_value(const narrow_string& path, const BYTE* data, std::uint32_t size,
                                std::uint32_t type);
std::int32_t registry_set_value_w(const narrow_string& path, const BYTE* data, std::uint32_t size,
                                  std::uint32_t type);

// Typed readers: true only for a value of the expected type (REG_SZ, or
// REG_DWORD for the number) whose data fits 1024 bytes; text ends at its first
// zero, or takes the data in full when it has none (at most 512 units for the
// wide reader). On false the output keeps what it held.
bool registry_read_string(const narrow_string& path, narrow_string& text);
bool registry_read_wstring(const narrow_string& path, wide_string& text);
bool registry_read_dword(const narrow_string& path, std::uint32_t& value);

// Typed writers: text as REG_SZ without a terminating zero, the number as a
// little-endian REG_DWORD. True exactly when the write succeeded.
bool registry_write_string(const narrow_string& path, const narrow_string& text);
bool registry_write_wstring(const narrow_string& path, const wide_string& text);
bool registry_write_dword(const narrow_string& path, std::uint32_t value);

}  // namespace idmint
