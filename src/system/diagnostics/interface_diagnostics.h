// Texts that describe a COM interface pointer by the module whose code
// implements it, for log and failure texts about pointers from other modules.
//
// Addresses are printed in upper-case hexadecimal, at least 8 digits: a
// 32-bit process prints exactly 8, a 64-bit one as many as the address needs.
// The method's offset is the code address minus the module's base, without
// leading zeros. Every text is cut at 259 characters.
#pragma once

#include "runtime/allocation.h"

#include <cstdint>

namespace idmint {

// The file name, without folder, of the module that holds the code of the
// interface's first method (the whole path when it holds no separator);
// empty text when the object, its table or that code cannot be read, or the
// code lies in no module.
narrow_string interface_module_name(const void* interface_pointer);

// "<file>:0x<base>[<offset>]" for the method at `index` of the table, or
// "Bad IUnknown:0x<pointer>" when its code lies in no module. Reads the object
// and its table without probing: the caller passes a valid interface pointer
// and an index inside its table.
narrow_string interface_method_location(const void* interface_pointer, std::uint32_t index);

// "<file>[<major>.<minor>.<build>.<revision>]:0x<base>[<offset>]", with the
// module file's version, 0.0.0.0 when it has none; any pointer is accepted,
// and one that cannot be read gives "Bad IUnknown:0x<pointer>".
narrow_string interface_method_location_versioned(const void* interface_pointer,
                                                  std::uint32_t index);

}  // namespace idmint
