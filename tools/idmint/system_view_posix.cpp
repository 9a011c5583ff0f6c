#include "system_view.h"

namespace idmint::cli {

const char sibling_module_file_name[] = "libhollin_iface.so";

bool start_sockets() {
  return true;
}

void stop_sockets() {}

}  // namespace idmint::cli
