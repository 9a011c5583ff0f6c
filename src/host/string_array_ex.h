// A tagSTRING_ARRAY built from a list of strings, for handing a list to the
// other side. With copies set it owns a zero-terminated copy of every
// non-empty entry; with copies clear its records borrow the source strings'
// characters and are valid only while the source lives unchanged.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

namespace idmint {

struct STRING_ARRAY_EX : tagSTRING_ARRAY {
  // Throws std::bad_alloc, owning nothing, when memory runs out.
  STRING_ARRAY_EX(const module_vector<narrow_string>& strings, bool copy_texts);
  virtual ~STRING_ARRAY_EX();
  STRING_ARRAY_EX(const STRING_ARRAY_EX&) = delete;
  STRING_ARRAY_EX& operator=(const STRING_ARRAY_EX&) = delete;

  bool copies;

 private:
  void release() noexcept;
};

}  // namespace idmint
