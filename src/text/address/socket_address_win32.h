// The platform's IPv4 socket address record, as Windows Sockets defines it.
#pragma once

#include <winsock2.h>

namespace idmint {

using socket_address_ipv4 = sockaddr_in;

}  // namespace idmint
