// Process-wide reader of the host's statistics data (IHostStatData).
//
// Same rules as setting: fresh host call per read, defaults on failure or
// without an interface, one reference held for the reader's life.
#pragma once

#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

#include <cstdint>

namespace idmint {

class stat_data {
 public:
  explicit stat_data(IHostStatData* host);
  virtual ~stat_data();
  stat_data(const stat_data&) = delete;
  stat_data& operator=(const stat_data&) = delete;

  std::int32_t read_int(const narrow_string& section, const narrow_string& key) const;
  narrow_string read_string(const narrow_string& section, const narrow_string& key,
                            const narrow_string& default_text) const;

 private:
  IHostStatData* host_;
};

// Null while no host is attached.
extern stat_data* g_stat_data;

void create_stat_data(IHostStatData* host);
void release_stat_data();

}  // namespace idmint
