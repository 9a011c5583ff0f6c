#include "system_view.h"

#include <winsock2.h>

namespace idmint::cli {

const char sibling_module_file_name[] = "hollin_iface.dll";

bool start_sockets() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void stop_sockets() {
  WSACleanup();
}

}  // namespace idmint::cli
