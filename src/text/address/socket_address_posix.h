// The platform's IPv4 socket address record, as POSIX defines it.
#pragma once

#include <netinet/in.h>

namespace idmint {

using socket_address_ipv4 = sockaddr_in;

}  // namespace idmint
