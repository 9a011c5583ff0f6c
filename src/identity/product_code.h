// The installation product code: three characters drawn once per machine and
// kept in pidstore9.ini ([setupparams] productid=...) in the Persist folder,
// so every program and account on the machine uses the same code. "KLM" means
// that no code exists: it is the default of the read and the result when no
// code could be stored.
#pragma once

#include "identity/shared_folders.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

#include <cstddef>
#include <cstdint>

namespace idmint {

inline constexpr const char* product_code_placeholder = "KLM";

// The size of the buffer a stored value is read into, its zero included.
inline constexpr DWORD product_code_read_size = 2048;

// How read_product_code came by its result.
enum class product_code_source {
  read,                  // a stored code, returned as it is
  generated_and_stored,  // none was stored; a new one was written
  default_not_stored,    // none was stored and the new one could not be written
  default_empty,         // the stored value is empty
  default_no_folder,     // there is no Persist folder (its path did not fit)
};

// One read_product_code, in place: the result, where it came from and the
// file it used, so a caller can report it without reading the file again.
struct product_code_found {
  // `length` characters, then a zero.
  alignas(platform::call_buffer_alignment) char code[product_code_read_size];
  std::size_t length = 0;
  product_code_source source = product_code_source::default_no_folder;
  folder_path file;  // empty without a Persist folder
};

// The stored code, any length, returned as it is; "KLM" for an empty stored
// value (nothing written) or when a new code could not be stored. A missing
// code, or a stored "KLM", is replaced by a new one. Without a Persist folder
// (its path did not fit) nothing is read or written and the result is "KLM".
narrow_string read_product_code();
// The same into `found`, taking no storage.
void read_product_code(product_code_found& found);

// The INI file: persist_folder(create), the separator, "pidstore9.ini".
// Empty when there is no Persist folder (its path did not fit).
narrow_string product_code_file(bool create);
// The same in `path`; false, and `path` empty, without a Persist folder.
bool product_code_file(bool create, folder_path& path);

// The stored value as read, generating nothing: "KLM" when the file, section
// or key is missing, empty for an empty value.
narrow_string stored_product_code(const narrow_string& file);

// Removes the stored code from `file`: the whole productid entry, every one
// that a read would find in turn, and nothing else; afterwards a read finds
// the key missing and the next composition draws a new code. `removed`
// receives the value that a read gave before. The count of entries removed
// (0 when none was stored), or -1 when the file could not be rewritten.
int remove_product_code(const narrow_string& file, narrow_string& removed);

// Three base-36 digits (0-9, A-Z) of number modulo 46655, least significant
// first: 1 gives "100", 36 "010", 1296 "001", 46654 "YZZ".
narrow_string encode_product_code(std::uint32_t number);

// The seed of a new code: the clock's seconds (low 32 bits) mixed with 32
// bits of the system's entropy, so machines cloned from one image whose first
// run falls in the same second still draw apart. The clock alone when the
// entropy source fails.
std::uint32_t code_seed();

// The runtime generator seeded with code_seed(), then the sum of two draws:
// 0 to 65534.
std::int32_t draw_code_number();

}  // namespace idmint
