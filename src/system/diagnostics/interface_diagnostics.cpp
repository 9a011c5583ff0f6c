#include "system/diagnostics/interface_diagnostics.h"

#include "runtime/bounded_format.h"
#include "platform/system_types.h"
#include "runtime/module_path.h"
#include "system/info/file_version.h"

#include <cinttypes>
#include <cstring>

namespace idmint {
namespace {

using address = std::uintptr_t;

address address_of(const void* pointer) {
  return reinterpret_cast<address>(pointer);
}

// A word is read only when its first and its last byte both can be: one that
// straddles into an unreadable page would fault on its second half.
bool readable_word(address at) {
  return is_readable_code(reinterpret_cast<const void*>(at)) &&
         is_readable_code(reinterpret_cast<const void*>(at + sizeof(void*) - 1));
}

const void* word_at(address at) {
  const void* word = nullptr;
  std::memcpy(&word, reinterpret_cast<const void*>(at), sizeof(word));
  return word;
}

// The address of entry `index` of the object's table of methods.
address table_entry(const void* interface_pointer, std::uint32_t index) {
  return address_of(word_at(address_of(interface_pointer))) + address(index) * sizeof(void*);
}

narrow_string file_name_or_path(const narrow_string& path) {
  const std::size_t separator = path.rfind(platform::path_separator);
  return separator == narrow_string::npos ? path : path.substr(separator + 1);
}

narrow_string bad_interface(const void* interface_pointer) {
  return format_bounded("Bad IUnknown:0x%08" PRIXPTR, address_of(interface_pointer));
}

}  // namespace

narrow_string interface_module_name(const void* interface_pointer) {
  if (!readable_word(address_of(interface_pointer))) return narrow_string();
  const address first_entry = table_entry(interface_pointer, 0);
  if (!readable_word(first_entry)) return narrow_string();
  const void* code = word_at(first_entry);
  code_module module;
  if (!is_readable_code(code) || !find_code_module(code, module)) return narrow_string();
  return file_name_or_path(module.path);
}

narrow_string interface_method_location(const void* interface_pointer, std::uint32_t index) {
  const void* code = word_at(table_entry(interface_pointer, index));
  code_module module;
  if (!find_code_module(code, module)) return bad_interface(interface_pointer);
  return format_bounded("%s:0x%08" PRIXPTR "[%" PRIXPTR "]", file_name_or_path(module.path).c_str(),
                        address_of(module.base), address_of(code) - address_of(module.base));
}

narrow_string interface_method_location_versioned(const void* interface_pointer,
                                                  std::uint32_t index) {
  if (!readable_word(address_of(interface_pointer))) return bad_interface(interface_pointer);
  const address entry = table_entry(interface_pointer, index);
  if (!readable_word(entry)) return bad_interface(interface_pointer);
  const void* code = word_at(entry);
  code_module module;
  if (!is_readable_code(code) || !find_code_module(code, module)) {
    return bad_interface(interface_pointer);
  }
  const narrow_string name = file_name_or_path(module.path);
  // By name alone, so that the platform's usual library search decides which
  // file is read; a module without a version prints 0.0.0.0.
  std::uint16_t version[4] = {0, 0, 0, 0};
  read_file_version(name.c_str(), version[0], version[1], version[2], version[3]);
  return format_bounded("%s[%d.%d.%d.%d]:0x%08" PRIXPTR "[%" PRIXPTR "]", name.c_str(), version[0],
                        version[1], version[2], version[3], address_of(module.base),
                        address_of(code) - address_of(module.base));
}

}  // namespace idmint
