// Building and dropping the process-wide host readers (setting, stat_data).
//
// The caller holds the lock that guards the reader pointers. Building is one
// step: while a reader is being built (its construction calls the host, which
// may call back into the module), a nested build is refused as under_way
// rather than making a second reader that one of the two would overwrite.
#pragma once

#include <new>

namespace idmint {

enum class reader_build {
  built,
  exists,     // a reader was there already; the given interface is not taken
  under_way,  // a reader is being built on this thread
  no_memory,
};

namespace reader_detail {
// Guarded by the readers' lock, like the pointers.
inline int builds_under_way = 0;
}  // namespace reader_detail

// True while a reader is being built; meaningful under the readers' lock,
// which then only the building thread can hold.
inline bool reader_build_under_way() {
  return reader_detail::builds_under_way != 0;
}

namespace reader_detail {
class build_scope {
 public:
  build_scope();
  ~build_scope();
  build_scope(const build_scope&) = delete;
  build_scope& operator=(const build_scope&) = delete;
};
}  // namespace reader_detail

// Builds *global around host unless a reader exists or is under way.
template <typename Reader, typename Host>
reader_build build_reader(Reader*& global, Host* host) {
  if (global != nullptr) return reader_build::exists;
  if (reader_build_under_way()) return reader_build::under_way;
  Reader* built;
  {
    reader_detail::build_scope scope;
    built = new (std::nothrow) Reader(host);
  }
  if (built == nullptr) return reader_build::no_memory;
  // Every nested build was refused, and a nested drop found nothing to drop.
  global = built;
  return reader_build::built;
}

// Clears *global and gives up its use of the reader; users that still hold
// one keep it until they let go.
template <typename Reader>
void drop_reader(Reader*& global) {
  Reader* reader = global;
  global = nullptr;
  if (reader != nullptr) reader->release_user();
}

}  // namespace idmint
