// The registry calls of the seam on POSIX, over the stores of
// registry_store_posix.h.
//
// A key handle is one connection to the store of its root, opened for
// writing when the handle was asked for a write right (KEY_SET_VALUE,
// KEY_CREATE_SUB_KEY); the six predefined roots are handles too, each call on
// one opening its store for that call only. As on Windows: a sub key is a
// path of names separated by backslashes (a leading one is
// ERROR_BAD_PATHNAME; doubled and final ones count once, as Wine counts
// them); a missing key or value is ERROR_FILE_NOT_FOUND; a query into a
// buffer too small gives ERROR_MORE_DATA with the size needed; a call without
// the right for it on the handle is ERROR_ACCESS_DENIED. Text data of the
// narrow calls are UTF-8 here, converted from and to the UTF-16 the store
// keeps, zero bytes included.
//
// The registry's limits, in UTF-16 units: a key name of 255, a value name of
// 16 383, keys 512 levels below their root (ERROR_INVALID_PARAMETER beyond,
// as Windows documents them; a value name too long is not found either), and
// a sub key of 260 through the narrow calls, which convert it into a buffer
// of the classic path length (ERROR_MORE_DATA beyond, as Wine answers).
#include "platform/syscalls.h"
#include "system/registry/registry_store_posix.h"
#include "text/utf/utf_conversion.h"

#include <cstring>
#include <new>

struct HKEY__ {
  idmint::posix::registry_store store;
  idmint::narrow_string path;
  idmint::posix::registry_store_kind kind = idmint::posix::registry_store_kind::user;
  std::int64_t id = 0;
  std::size_t depth = 0;  // levels below the root
  REGSAM access = 0;
};

namespace idmint::posix {
namespace {

constexpr REGSAM write_rights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

constexpr std::size_t max_key_name = 255;
constexpr std::size_t max_value_name = 16383;
constexpr std::size_t max_depth = 512;
constexpr std::size_t max_narrow_sub_key = 260;

bool is_text_type(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A name as the store keeps it: UTF-8 that reads back as written.
narrow_string canonical_name(const char* name) {
  if (name == nullptr) return narrow_string();
  return utf16_to_utf8(utf8_to_utf16(name).c_str());
}
narrow_string canonical_name(const WCHAR* name) {
  if (name == nullptr) return narrow_string();
  return utf16_to_utf8(name);
}

std::size_t utf16_length(const narrow_string& name) {
  return utf8_to_utf16(name.c_str()).size();
}

DWORD split_sub_key(const char* sub_key, module_vector<narrow_string>& names) {
  if (sub_key == nullptr || sub_key[0] == '\0') return ERROR_SUCCESS;
  if (utf16_length(sub_key) > max_narrow_sub_key) return ERROR_MORE_DATA;
  if (sub_key[0] == '\\') return ERROR_BAD_PATHNAME;
  const char* start = sub_key;
  for (;;) {
    const char* end = std::strchr(start, '\\');
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
    if (length != 0) {
      names.push_back(canonical_name(narrow_string(start, length).c_str()));
      if (utf16_length(names.back()) > max_key_name) return ERROR_INVALID_PARAMETER;
    }
    if (end == nullptr) return ERROR_SUCCESS;
    start = end + 1;
  }
}

// Windows NT counts the terminator into text data whose last byte (narrow)
// or unit (wide) is not zero when a zero follows it in memory, as one does
// after any string; it reads that one byte or unit past the size given.
DWORD size_with_terminator(DWORD type, const BYTE* data, DWORD size, bool narrow) {
  if (data == nullptr || size == 0 || !is_text_type(type)) return size;
  if (narrow) return data[size - 1] != 0 && data[size] == 0 ? size + 1 : size;
  const DWORD units = size / sizeof(WCHAR);
  if (units == 0) return size;
  auto is_zero = [data](DWORD unit) { return data[2 * unit] == 0 && data[2 * unit + 1] == 0; };
  return !is_zero(units - 1) && is_zero(units) ? size + sizeof(WCHAR) : size;
}

// And it ends text it returns with a zero when the data lack one and the
// buffer has room for it, without counting it in the size. The zero unit of
// wide text goes right after the data, even after an odd size, so no byte
// returned is overwritten; its last two bytes (one, for a single byte) tell
// whether the data end in a zero.
void terminate_returned_text(DWORD type, BYTE* data, DWORD size, DWORD room, bool narrow) {
  if (data == nullptr || size == 0 || !is_text_type(type)) return;
  if (narrow) {
    if (size < room && data[size - 1] != 0) data[size] = 0;
    return;
  }
  if (room - size < sizeof(WCHAR)) return;
  if (data[size - 1] != 0 || (size >= 2 && data[size - 2] != 0)) {
    data[size] = 0;
    data[size + 1] = 0;
  }
}

// UTF-16 units, little-endian, from narrow UTF-8 bytes; each zero byte
// becomes a zero unit, so multi-strings and terminators keep their place.
narrow_string utf16_bytes_from_narrow(const BYTE* data, DWORD size) {
  narrow_string out;
  if (size == 0) return out;
  std::size_t start = 0;
  for (;;) {
    const void* zero = std::memchr(data + start, 0, size - start);
    const std::size_t end =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const BYTE*>(zero) - data) : size;
    const narrow_string piece(reinterpret_cast<const char*>(data + start), end - start);
    for (wide_char unit : utf8_to_utf16(piece.c_str())) {
      out.push_back(static_cast<char>(unit & 0xFF));
      out.push_back(static_cast<char>(unit >> 8));
    }
    if (end == size) return out;
    out.append(2, '\0');
    start = end + 1;
  }
}

// The reverse; a final odd byte is not part of any unit.
narrow_string narrow_from_utf16_bytes(const narrow_string& bytes) {
  wide_string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<wide_char>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  narrow_string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < units.size() && units[end] != 0) ++end;
    const wide_string piece(units, start, end - start);
    out += utf16_to_utf8(piece.c_str());
    if (end == units.size()) return out;
    out.push_back('\0');
    start = end + 1;
  }
}

// Handles of the predefined range that name no root of ours (the
// performance data keys, 0x80000004, 0x80000050, 0x80000060) are not
// pointers either.
bool in_predefined_range(HKEY key) {
  const auto code = reinterpret_cast<std::intptr_t>(key);
  return code >= static_cast<LONG>(0x80000000u) && code <= static_cast<LONG>(0x800000FFu);
}

bool is_predefined(HKEY key, registry_store_kind& kind, std::int64_t& root_id) {
  return registry_store_of_root(key, kind, root_id);
}

// A new handle on the key named by sub_key below key, or the status.
DWORD open_key(HKEY key, const char* sub_key, REGSAM access, bool create, HKEY* result,
               LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  registry_store_kind kind;
  std::int64_t root_id;
  if (key == nullptr || (in_predefined_range(key) && !is_predefined(key, kind, root_id))) {
    return ERROR_INVALID_HANDLE;
  }
  HKEY__* opened = new (std::nothrow) HKEY__;
  if (opened == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  DWORD status = ERROR_SUCCESS;
  try {
    module_vector<narrow_string> names;
    status = split_sub_key(sub_key, names);
    std::int64_t parent = 0;
    if (status == ERROR_SUCCESS) {
      if (is_predefined(key, opened->kind, parent)) {
        status = registry_store_path(opened->kind, opened->path);
      } else {
        opened->kind = key->kind;
        opened->path = key->path;
        opened->depth = key->depth;
        parent = key->id;
      }
      opened->depth += names.size();
      if (status == ERROR_SUCCESS && create && opened->depth > max_depth) {
        status = ERROR_INVALID_PARAMETER;
      }
    }
    opened->access = access;
    bool created = false;
    if (status == ERROR_SUCCESS) {
      const bool write = create || (access & write_rights) != 0;
      status = opened->store.open(opened->path, opened->kind, write);
      if (status == ERROR_SUCCESS) {
        status = create ? opened->store.create_key(parent, names, opened->id, created)
                        : opened->store.find_key(parent, names, opened->id);
      }
    }
    if (status == ERROR_SUCCESS) {
      if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
      }
      *result = opened;
      return ERROR_SUCCESS;
    }
  } catch (const std::bad_alloc&) {
    status = ERROR_NOT_ENOUGH_MEMORY;
  }
  delete opened;
  return status;
}

// Runs use on the key itself, or on a handle of the root opened for this one
// call when key is a predefined root.
template <typename Use>
DWORD with_key(HKEY key, REGSAM right, Use use) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  if (!in_predefined_range(key)) {
    if ((key->access & right) == 0) return ERROR_ACCESS_DENIED;
    return use(*key);
  }
  HKEY root = nullptr;
  const DWORD status = open_key(key, "", right, false, &root, nullptr);
  if (status != ERROR_SUCCESS) return status;
  const DWORD used = use(*root);
  delete root;
  return used;
}

template <typename Name>
LSTATUS query_value(HKEY key, Name name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size,
                    bool narrow) {
  if (reserved != nullptr || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
  try {
    const narrow_string value_name = canonical_name(name);
    const bool too_long = utf16_length(value_name) > max_value_name;
    return static_cast<LSTATUS>(with_key(key, KEY_QUERY_VALUE, [&](HKEY__& opened) -> DWORD {
      if (too_long) return ERROR_FILE_NOT_FOUND;
      DWORD stored_type = REG_NONE;
      std::uint64_t stored_size = 0;
      DWORD status = opened.store.value_size(opened.id, value_name, stored_type, stored_size);
      if (status != ERROR_SUCCESS) return status;
      // Only a size is given without reading the data, except for narrow
      // text, whose size changes in the conversion.
      if (!(narrow && is_text_type(stored_type)) && (data == nullptr || *size < stored_size)) {
        if (stored_size > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
        if (type != nullptr) *type = stored_type;
        if (size == nullptr) return ERROR_SUCCESS;
        *size = static_cast<DWORD>(stored_size);
        return data != nullptr ? ERROR_MORE_DATA : ERROR_SUCCESS;
      }
      narrow_string bytes;
      status = opened.store.get_value(opened.id, value_name, stored_type, bytes);
      if (status != ERROR_SUCCESS) return status;
      if (narrow && is_text_type(stored_type)) bytes = narrow_from_utf16_bytes(bytes);
      if (bytes.size() > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
      if (type != nullptr) *type = stored_type;
      if (size == nullptr) return ERROR_SUCCESS;
      const DWORD needed = static_cast<DWORD>(bytes.size());
      if (data != nullptr && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
      }
      if (data != nullptr && needed != 0) std::memcpy(data, bytes.data(), needed);
      if (data != nullptr) terminate_returned_text(stored_type, data, needed, *size, narrow);
      *size = needed;
      return ERROR_SUCCESS;
    }));
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

template <typename Name>
LSTATUS set_value(HKEY key, Name name, DWORD type, const BYTE* data, DWORD size, bool narrow) {
  if (data == nullptr && size != 0) return ERROR_NOACCESS;
  try {
    const narrow_string value_name = canonical_name(name);
    if (utf16_length(value_name) > max_value_name) return ERROR_INVALID_PARAMETER;
    size = size_with_terminator(type, data, size, narrow);
    narrow_string bytes;
    if (narrow && is_text_type(type)) {
      bytes = utf16_bytes_from_narrow(data, size);
    } else if (size != 0) {
      bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    return static_cast<LSTATUS>(with_key(key, KEY_SET_VALUE, [&](HKEY__& opened) -> DWORD {
      if (!opened.store.writable()) return ERROR_ACCESS_DENIED;
      return opened.store.set_value(opened.id, value_name, type, bytes);
    }));
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM access, PHKEY result) {
  return static_cast<LSTATUS>(open_key(key, sub_key, access, false, result, nullptr));
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM access,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  // A key that is there already opens with the rights asked for, which may
  // be read rights only on a store the caller may not write.
  if ((access & write_rights) == 0) {
    const DWORD status = open_key(key, sub_key, access, false, result, nullptr);
    if (status != ERROR_FILE_NOT_FOUND) {
      if (status == ERROR_SUCCESS && disposition != nullptr) *disposition = REG_OPENED_EXISTING_KEY;
      return static_cast<LSTATUS>(status);
    }
  }
  return static_cast<LSTATUS>(open_key(key, sub_key, access, true, result, disposition));
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size) {
  return query_value(key, name, reserved, type, data, size, true);
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size) {
  return query_value(key, name, reserved, type, data, size, false);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return set_value(key, name, type, data, size, true);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return set_value(key, name, type, data, size, false);
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  registry_store_kind kind;
  std::int64_t root_id;
  if (!in_predefined_range(key)) {
    delete key;
  } else if (!is_predefined(key, kind, root_id)) {
    return ERROR_INVALID_HANDLE;
  }
  return ERROR_SUCCESS;
}

}  // namespace idmint::posix
