// Process-wide reader of the host's statistics data (IHostStatData).
//
// Same rules as setting: fresh host call per read, defaults on failure or
// without an interface, one reference held for the reader's life, shared
// like setting.
#pragma once

#include "host/reader_build.h"
#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"
#include "runtime/shared_object.h"

#include <cstdint>

namespace idmint {

class stat_data : public shared_object {
 public:
  explicit stat_data(IHostStatData* host);
  ~stat_data() override;

  std::int32_t read_int(const narrow_string& section, const narrow_string& key) const;
  narrow_string read_string(const narrow_string& section, const narrow_string& key,
                            const narrow_string& default_text) const;

 private:
  IHostStatData* host_;
};

// Null while no host is attached; guarded like g_setting.
extern stat_data* g_stat_data;

reader_build create_stat_data(IHostStatData* host);
void release_stat_data();

}  // namespace idmint
