// The bare sequence of platform calls that one composition makes, with the
// arguments the composer passes: the anchor the composer's own work is
// measured against.
#pragma once

#include "platform/syscalls.h"

#include <string>

namespace idmint::bench {

struct machine_paths {
  std::string base, persist, ini;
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
