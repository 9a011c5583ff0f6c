// The bare sequence of platform calls that one composition makes, with the
// arguments the composer passes: the anchor the composer's own work is
// measured against.
#pragma once

#include "identity/shared_folders.h"
#include "platform/syscalls.h"

namespace idmint::bench {

struct machine_paths {
  // Each at a cache line's start, as the composer's buffers are, so the C
  // library's string functions take the same steps on both sides.
  alignas(platform::call_buffer_alignment) char base[MAX_PATH] = {};
  alignas(platform::call_buffer_alignment) char persist[MAX_PATH] = {};
  alignas(platform::call_buffer_alignment) char ini[MAX_PATH + folder_path::file_name_room] = {};
  bool volume_needed = false;
  CRITICAL_SECTION* lock = nullptr;
};

// The data folder, Persist folder and INI file a composition uses here, and
// whether it needs the volume query (no adapter accepted).
machine_paths find_paths();

// Inside the lock's enter and leave: the adapter enumeration (and the volume
// query when needed), the data folder query, the two folder tests and the
// profile read.
void platform_calls(const machine_paths& paths);

}  // namespace idmint::bench
