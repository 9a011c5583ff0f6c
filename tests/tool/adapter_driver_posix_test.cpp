// The POSIX adapter list describes an interface as "<ifname> (<driver>)"; the
// tool gives the driver apart, and nothing for a description of another form.
#include "report.h"

#include <gtest/gtest.h>

namespace idmint::cli {
namespace {

TEST(AdapterDriverPosix, TakenFromTheDescriptionOfItsOwnInterface) {
  const struct {
    const char* ifname;
    const char* description;
    const char* driver;
  } rows[] = {
      {"eth0", "eth0 (virtio_net)", "virtio_net"},
      {"enp0s31f6", "enp0s31f6 (e1000e)", "e1000e"},
      {"wlan0", "wlan0 (iwlwifi (rev 3))", "iwlwifi (rev 3)"},
      {"eth0", "eth1 (virtio_net)", ""},
      {"eth0", "eth0", ""},
      {"eth0", "eth0 ()", ""},
      {"eth0", "eth0 (virtio_net", ""},
      {"", " (x)", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.description);
    EXPECT_EQ(adapter_driver(row.ifname, row.description), row.driver);
  }
}

}  // namespace
}  // namespace idmint::cli
