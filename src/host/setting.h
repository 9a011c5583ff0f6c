// Process-wide reader of the host's settings (IHostSetting).
//
// Every read is a fresh host call that yields a plain value; a failed call, or
// a reader built without an interface, yields the read's default. The reader
// holds one reference on its interface for its whole life, and lives while
// g_setting or a composition that shares it uses it.
#pragma once

#include "host/reader_build.h"
#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"
#include "runtime/shared_object.h"

#include <cstdint>

namespace idmint {

class setting : public shared_object {
 public:
  // Takes its own reference on host (which may be null) and reads the two
  // debug switches into g_show_peer_id and g_ignore_user_set_speed.
  explicit setting(IHostSetting* host);
  ~setting() override;

  std::int32_t read_int(const narrow_string& section, const narrow_string& key) const;
  narrow_string read_string(const narrow_string& section, const narrow_string& key,
                            const narrow_string& default_text) const;
  bool read_bool(const narrow_string& section, const narrow_string& key, bool default_value) const;

  // Section "env".
  std::int32_t get_product_release_id() const;
  std::int32_t get_product_flag() const;
  narrow_string get_quill_version() const;
  narrow_string get_partner_id() const;

 private:
  IHostSetting* host_;
};

// Null while no host is attached. The module guards it, the reader's count
// changes and the two switches with g_peer_id_lock.
extern setting* g_setting;
extern bool g_show_peer_id;
extern bool g_ignore_user_set_speed;

// Builds g_setting around host unless a reader exists or is being built.
reader_build create_setting(IHostSetting* host);
// Clears g_setting and drops its use of the reader.
void release_setting();

}  // namespace idmint
