#include "text/address/ipv4_text.h"

#include "text/text_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace idmint {
namespace {

using namespace std::string_view_literals;
using test::bytes_of;
using test::view_of;

// An address in network byte order from its four bytes as written.
std::uint32_t address_of(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  const std::uint8_t bytes[4] = {a, b, c, d};
  std::uint32_t address;
  std::memcpy(&address, bytes, sizeof address);
  return address;
}

constexpr std::uint32_t no_address = 0xFFFFFFFFu;

struct parse_row {
  std::string_view text;
  std::uint32_t address;
};

// The forms both sockets layers accept, and text that is no address.
TEST(Ipv4Text, StringToIpv4ReadsTheSocketsForms) {
  const parse_row rows[] = {
      {"10.0.0.1"sv, address_of(10, 0, 0, 1)},
      {"192.168.1.200"sv, address_of(192, 168, 1, 200)},
      {"10.1"sv, address_of(10, 0, 0, 1)},
      {"10.1.2"sv, address_of(10, 1, 0, 2)},
      {"10"sv, address_of(0, 0, 0, 10)},
      {"010.0.0.1"sv, address_of(8, 0, 0, 1)},
      {"0x0A.0.0.1"sv, address_of(10, 0, 0, 1)},
      {"0.0.0.0"sv, address_of(0, 0, 0, 0)},
      {"255.255.255.255"sv, no_address},
      {"abc"sv, no_address},
      {"1.2.3.256"sv, no_address},
      {"1.2.3.4.5"sv, no_address},
      {"1..2.3"sv, no_address},
      {"10.0.0.1\0"
       "junk"sv,
       address_of(10, 0, 0, 1)},
      // Blanks, as Windows Sockets reads them (Wine agrees).
      {""sv, no_address},
      {" "sv, address_of(0, 0, 0, 0)},
      {"  "sv, no_address},
      {"\t"sv, no_address},
      {"\n"sv, no_address},
      {" \t "sv, no_address},
      {" 1.2.3.4"sv, no_address},
      {"\t1.2.3.4"sv, no_address},
      {" 10"sv, no_address},
      {"1.2.3.4 "sv, address_of(1, 2, 3, 4)},
      {"1.2.3.4\t"sv, address_of(1, 2, 3, 4)},
      {"1.2.3.4\n"sv, address_of(1, 2, 3, 4)},
      {"1.2.3.4 junk"sv, address_of(1, 2, 3, 4)},
      {"10 "sv, address_of(0, 0, 0, 10)},
      {"1 .2.3.4"sv, address_of(0, 0, 0, 1)},
      {"1. 2.3.4"sv, no_address},
      {"1.2.3.4x"sv, no_address},
  };
  for (const parse_row& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << std::string(row.text) << "]");
    EXPECT_EQ(string_to_ipv4(bytes_of(row.text)), row.address);
  }
}

TEST(Ipv4Text, Ipv4ToStringWritesDottedDecimal) {
  struct row {
    std::uint32_t address;
    std::string_view text;
  };
  const row rows[] = {
      {address_of(10, 0, 0, 1), "10.0.0.1"sv},
      {address_of(0, 0, 0, 0), "0.0.0.0"sv},
      {address_of(255, 255, 255, 255), "255.255.255.255"sv},
      {address_of(1, 22, 133, 4), "1.22.133.4"sv},
  };
  for (const row& r : rows) EXPECT_EQ(view_of(ipv4_to_string(r.address)), r.text);
}

// Fills the record through the byte layout: port at offset 2, address at
// offset 4, both in network byte order.
socket_address_ipv4 endpoint_of(std::uint8_t port_high, std::uint8_t port_low,
                                std::uint32_t address) {
  socket_address_ipv4 endpoint;
  std::memset(&endpoint, 0, sizeof endpoint);
  const std::uint8_t port[2] = {port_high, port_low};
  auto* bytes = reinterpret_cast<std::uint8_t*>(&endpoint);
  std::memcpy(bytes + 2, port, sizeof port);
  std::memcpy(bytes + 4, &address, sizeof address);
  return endpoint;
}

TEST(Ipv4Text, EndpointTextJoinsAddressAndPort) {
  const socket_address_ipv4 web = endpoint_of(0, 80, address_of(10, 0, 0, 1));
  EXPECT_EQ(view_of(endpoint_address_to_string(web)), "10.0.0.1");
  EXPECT_EQ(view_of(endpoint_port_to_string(web)), "80");
  EXPECT_EQ(view_of(endpoint_to_string(web)), "10.0.0.1 : 80");

  const socket_address_ipv4 high = endpoint_of(0xFF, 0xFE, address_of(127, 0, 0, 1));
  EXPECT_EQ(view_of(endpoint_to_string(high)), "127.0.0.1 : 65534");
  const socket_address_ipv4 none = endpoint_of(0, 0, address_of(0, 0, 0, 0));
  EXPECT_EQ(view_of(endpoint_to_string(none)), "0.0.0.0 : 0");
}

}  // namespace
}  // namespace idmint
