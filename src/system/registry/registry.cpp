#include "system/registry/registry.h"

#include "platform/syscalls.h"
#include "text/utf/utf_conversion.h"

#include <cstring>
#include <limits>
#include <new>

namespace idmint {
namespace {

struct root_entry {
  const char* name;
  HKEY key;
};

// Looked up in this order; the first match wins.
const root_entry root_table[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// _stricmp in the C locale: only the 26 ASCII letters fold.
bool equal_ignoring_ascii_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// A path split and its root found. A zero byte inside the path would make the
// platform's zero-terminated names address another key or value than the
// caller named, so such a path is refused as one that does not split.
struct registry_target {
  HKEY root = nullptr;
  narrow_string sub_key;
  narrow_string value_name;
};

bool resolve(const narrow_string& path, registry_target& target) {
  if (path.find('\0') != narrow_string::npos) return false;
  narrow_string root;
  if (!split_registry_path(path, root, target.sub_key, target.value_name)) return false;
  target.root = registry_root_from_name(root.c_str());
  return target.root != nullptr;
}

// Closes the key on every way out of a core function.
class key_closer {
 public:
  explicit key_closer(HKEY key) : key_(key) {}
  ~key_closer() { platform::syscalls().RegCloseKey(key_); }
  key_closer(const key_closer&) = delete;
  key_closer& operator=(const key_closer&) = delete;

 private:
  HKEY key_;
};

std::int32_t query_value(const narrow_string& path, BYTE* data, std::uint32_t& size,
                         std::uint32_t& type, bool wide) noexcept {
  try {
    registry_target target;
    if (!resolve(path, target)) return registry_path_error;
    const platform::syscall_table& sys = platform::syscalls();
    HKEY key = nullptr;
    LSTATUS status =
        sys.RegOpenKeyExA(target.root, target.sub_key.c_str(), 0, KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) return status;
    key_closer closer(key);
    DWORD size_io = size;
    DWORD type_out = type;
    if (wide) {
      const wide_string name = utf8_to_utf16(target.value_name.c_str());
      status = sys.RegQueryValueExW(key, name.c_str(), nullptr, &type_out, data, &size_io);
    } else {
      status =
          sys.RegQueryValueExA(key, target.value_name.c_str(), nullptr, &type_out, data, &size_io);
    }
    size = size_io;
    type = type_out;
    return status;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

std::int32_t set_value(const narrow_string& path, const BYTE* data, std::uint32_t size,
                       std::uint32_t type, bool wide) noexcept {
  try {
    registry_target target;
    if (!resolve(path, target)) return registry_path_error;
    const platform::syscall_table& sys = platform::syscalls();
    HKEY key = nullptr;
    DWORD disposition = 0;
    LSTATUS status =
        sys.RegCreateKeyExA(target.root, target.sub_key.c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, &disposition);
    if (status != ERROR_SUCCESS) return status;
    key_closer closer(key);
    if (wide) {
      const wide_string name = utf8_to_utf16(target.value_name.c_str());
      return sys.RegSetValueExW(key, name.c_str(), 0, type, data, size);
    }
    return sys.RegSetValueExA(key, target.value_name.c_str(), 0, type, data, size);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

constexpr std::uint32_t reader_size = 1024;

}  // namespace

bool split_registry_path(const narrow_string& path, narrow_string& root, narrow_string& sub_key,
                         narrow_string& value_name) {
  const std::size_t first = path.find('\\');
  const std::size_t last = path.rfind('\\');
  if (first == narrow_string::npos || first == last) return false;
  narrow_string new_root(path, 0, first);
  narrow_string new_sub_key(path, first + 1, last - first - 1);
  narrow_string new_value_name(path, last + 1);
  root.swap(new_root);
  sub_key.swap(new_sub_key);
  value_name.swap(new_value_name);
  return true;
}

HKEY registry_root_from_name(const char* name) {
  if (name == nullptr) return nullptr;
  for (const root_entry& entry : root_table) {
    if (equal_ignoring_ascii_case(name, entry.name)) return entry.key;
  }
  return nullptr;
}

std::int32_t registry_query_value(const narrow_string& path, BYTE* data, std::uint32_t& size,
                                  std::uint32_t& type) {
  return query_value(path, data, size, type, false);
}

std::int32_t registry_query_value_w(const narrow_string& path, BYTE* data, std::uint32_t& size,
                                    std::uint32_t& type) {
  return query_value(path, data, size, type, true);
}

std::int32_t registry_set_value(const narrow_string& path, const BYTE* data, std::uint32_t size,
                                std::uint32_t type) {
  return set_value(path, data, size, type, false);
}

std::int32_t registry_set_value_w(const narrow_string& path, const BYTE* data, std::uint32_t size,
                                  std::uint32_t type) {
  return set_value(path, data, size, type, true);
}

bool registry_read_string(const narrow_string& path, narrow_string& text) {
  BYTE buffer[reader_size];
  std::uint32_t size = reader_size;
  std::uint32_t type = REG_NONE;
  if (registry_query_value(path, buffer, size, type) != 0 || type != REG_SZ) return false;
  if (size > reader_size) return false;
  const void* zero = std::memchr(buffer, 0, size);
  const std::size_t length =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const BYTE*>(zero) - buffer) : size;
  try {
    text.assign(reinterpret_cast<const char*>(buffer), length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool registry_read_wstring(const narrow_string& path, wide_string& text) {
  // 2048 bytes, of which only the first 1024 are offered to the query.
  wide_char buffer[reader_size];
  std::uint32_t size = reader_size;
  std::uint32_t type = REG_NONE;
  if (registry_query_value_w(path, reinterpret_cast<BYTE*>(buffer), size, type) != 0 ||
      type != REG_SZ) {
    return false;
  }
  if (size > reader_size) return false;
  const std::size_t units = size / sizeof(wide_char);
  std::size_t length = 0;
  while (length < units && buffer[length] != 0) ++length;
  try {
    text.assign(buffer, length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool registry_read_dword(const narrow_string& path, std::uint32_t& value) {
  BYTE buffer[reader_size];
  std::uint32_t size = reader_size;
  std::uint32_t type = REG_NONE;
  if (registry_query_value(path, buffer, size, type) != 0 || type != REG_DWORD) return false;
  // A number value shorter than four bytes has no four bytes to take.
  if (size < 4 || size > reader_size) return false;
  value = static_cast<std::uint32_t>(buffer[0]) | static_cast<std::uint32_t>(buffer[1]) << 8 |
          static_cast<std::uint32_t>(buffer[2]) << 16 | static_cast<std::uint32_t>(buffer[3]) << 24;
  return true;
}

bool registry_write_string(const narrow_string& path, const narrow_string& text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  return registry_set_value(path, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<std::uint32_t>(text.size()), REG_SZ) == 0;
}

bool registry_write_wstring(const narrow_string& path, const wide_string& text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max() / sizeof(wide_char)) return false;
  return registry_set_value_w(path, reinterpret_cast<const BYTE*>(text.data()),
                              static_cast<std::uint32_t>(text.size() * sizeof(wide_char)),
                              REG_SZ) == 0;
}

bool registry_write_dword(const narrow_string& path, std::uint32_t value) {
  const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                        static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return registry_set_value(path, data, sizeof data, REG_DWORD) == 0;
}

}  // namespace idmint
