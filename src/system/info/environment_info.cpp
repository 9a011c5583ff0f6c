#include "system/info/system_info.h"

namespace idmint {

bool read_environment_info(environment_info& info) {
  info.network_kind = network_connection_kind();
  info.language = system_language_code();
  info.screen = screen_size_text();
  info.extra.clear();
  return true;
}

}  // namespace idmint
