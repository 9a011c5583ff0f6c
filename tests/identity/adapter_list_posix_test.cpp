#include "identity/adapter_list_posix.h"

#include "identity/address_selection.h"
#include "platform/syscalls.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace idmint::posix {
namespace {

namespace fs = std::filesystem;

struct fake_interface {
  std::string name;
  int type = 1;  // ARPHRD_ETHER
  int index = 2;
  std::string address = "00:1a:2b:3c:4d:5e";  // empty: no address file
  bool device = true;
  std::string driver = "e1000e";  // empty: no driver bound
  bool virtual_function = false;
  bool wireless = false;
  std::string flags = "0x1003";
};

// A sysfs network class folder of our own, removed with the fixture.
class AdapterListOverSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/idmint-net-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root = name;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text << "\n";
  }
  void add(const fake_interface& f) {
    const fs::path folder = root / f.name;
    fs::create_directories(folder);
    write(folder / "type", std::to_string(f.type));
    write(folder / "ifindex", std::to_string(f.index));
    write(folder / "flags", f.flags);
    if (!f.address.empty()) write(folder / "address", f.address);
    if (f.wireless) fs::create_directories(folder / "wireless");
    if (!f.device) return;
    fs::create_directories(folder / "device");
    if (!f.driver.empty()) {
      fs::create_symlink("../../../bus/pci/drivers/" + f.driver, folder / "device" / "driver");
    }
    if (f.virtual_function) fs::create_symlink("../0000:00:01.0", folder / "device" / "physfn");
  }
  DWORD list(ULONG& size) { return list_adapters(root.c_str(), records(), &size); }
  PIP_ADAPTER_INFO records() { return reinterpret_cast<PIP_ADAPTER_INFO>(buffer); }
  std::vector<const IP_ADAPTER_INFO*> walk() {
    std::vector<const IP_ADAPTER_INFO*> out;
    for (const IP_ADAPTER_INFO* a = records(); a != nullptr; a = a->Next) {
      const auto* at = reinterpret_cast<const unsigned char*>(a);
      EXPECT_TRUE(at >= buffer && at + sizeof(*a) <= buffer + sizeof(buffer))
          << "record " << out.size() << " lies inside the caller's buffer";
      out.push_back(a);
      if (out.size() > adapter_buffer_records) break;
    }
    return out;
  }

  fs::path root;
  alignas(IP_ADAPTER_INFO) unsigned char buffer[adapter_buffer_size + 16];
};

TEST_F(AdapterListOverSysfs, ListsOnlyHardwareBackedAdaptersInKernelOrder) {
  struct row {
    fake_interface f;
    const char* description;  // null: not listed
    UINT type;
  };
  std::vector<row> rows = {
      {{"lo", 772, 1, "00:00:00:00:00:00", false, "", false, false, "0x9"}, nullptr, 0},
      {{"lo2", 772, 9, "00:00:00:00:00:00", true, "", false, false, "0x9"}, nullptr, 0},
      {{"br0", 1, 10, "02:42:ac:11:00:01", false}, nullptr, 0},
      {{"veth1a2b", 1, 11, "3a:11:22:33:44:55", false}, nullptr, 0},
      {{"tun0", 65534, 12, "", false}, nullptr, 0},
      {{"ifb0", 1, 13, "7a:df:10:f9:91:73", false}, nullptr, 0},
      {{"ib0", 32, 14, "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:0b:0c"}, nullptr, 0},
      {{"usb0", 1, 15, ""}, nullptr, 0},
      {{"zz9", 1, 3, "00:1a:2b:3c:4d:5e"}, "zz9 (e1000e)", 6},
      {{"aa1", 1, 7, "00:11:22:33:44:55", true, "ixgbevf", true}, "aa1 (ixgbevf) Virtual", 6},
      {{"wlan0", 1, 5, "a4:c3:f0:01:02:03", true, "iwlwifi", false, true}, "wlan0 (iwlwifi)", 71},
      {{"ppp0", 512, 6, "", true, ""}, "ppp0 PPP", 23},
      {{"sl0", 256, 8, "", true, ""}, "sl0 SLIP", 28},
      {{"eth4", 1, 4, "00:aa:bb:cc:dd:ee", true, ""}, "eth4", 6},
  };
  for (const row& r : rows) add(r.f);

  std::vector<const row*> expected;
  for (const row& r : rows) {
    if (r.description != nullptr) expected.push_back(&r);
  }
  std::sort(expected.begin(), expected.end(),
            [](const row* a, const row* b) { return a->f.index < b->f.index; });

  ULONG size = adapter_buffer_size;
  ASSERT_EQ(list(size), ERROR_SUCCESS);
  const auto listed = walk();
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const IP_ADAPTER_INFO& a = *listed[i];
    const row& r = *expected[i];
    SCOPED_TRACE(r.f.name);
    EXPECT_STREQ(a.AdapterName, r.f.name.c_str());
    EXPECT_STREQ(a.Description, r.description);
    EXPECT_EQ(a.Index, static_cast<DWORD>(r.f.index));
    EXPECT_EQ(a.Type, r.type);
    EXPECT_EQ(a.AddressLength, 6u);
    BYTE want[6] = {};
    for (std::size_t b = 0; b < 6 && !r.f.address.empty(); ++b) {
      want[b] = static_cast<BYTE>(std::stoi(r.f.address.substr(b * 3, 2), nullptr, 16));
    }
    EXPECT_EQ(std::memcmp(a.Address, want, 6), 0);
  }
}

TEST_F(AdapterListOverSysfs, TwelveFitAndThirteenFailAsAWhole) {
  for (int count : {12, 13}) {
    SCOPED_TRACE(count);
    TearDown();
    SetUp();
    for (int i = 0; i < count; ++i) {
      fake_interface f;
      f.name = "eth" + std::to_string(i);
      f.index = i + 2;
      add(f);
    }
    std::memset(buffer, 0xA5, sizeof(buffer));
    ULONG size = adapter_buffer_size;
    if (count == 12) {
      ASSERT_EQ(list(size), ERROR_SUCCESS);
      EXPECT_EQ(walk().size(), 12u);
    } else {
      EXPECT_EQ(list(size), ERROR_BUFFER_OVERFLOW);
      EXPECT_EQ(size, 13 * adapter_record_stride);
      for (unsigned char b : buffer) ASSERT_EQ(b, 0xA5) << "the buffer is left untouched";
    }
  }
}

TEST_F(AdapterListOverSysfs, SizeQueryEmptyListAndMissingFolder) {
  ULONG size = 0;
  EXPECT_EQ(list_adapters(root.c_str(), nullptr, &size), ERROR_NO_DATA);
  add({"eth0"});
  EXPECT_EQ(list_adapters(root.c_str(), nullptr, &size), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, adapter_record_stride);
  EXPECT_EQ(list_adapters(root.c_str(), records(), nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(list_adapters(root.c_str(), nullptr, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(list_adapters((root / "missing").c_str(), records(), &size), ERROR_NOT_SUPPORTED);
}

const char* g_fake_root = nullptr;
DWORD fake_root_adapters(PIP_ADAPTER_INFO info, PULONG size) {
  return list_adapters(g_fake_root, info, size);
}

TEST_F(AdapterListOverSysfs, SelectionSkipsTheDialUpLineAndTheVirtualFunction) {
  add({"ppp0", 512, 2, "", true, ""});
  add({"vf0", 1, 3, "02:11:22:33:44:55", true, "iavf", true});
  add({"eth0", 1, 4, "00:1a:2b:3c:4d:5e"});
  add({"docker0", 1, 5, "02:42:00:00:00:01", false});
  g_fake_root = root.c_str();
  test::scoped_syscall fake(&platform::syscall_table::GetAdaptersInfo, fake_root_adapters);
  narrow_string bytes;
  ASSERT_TRUE(read_adapter_address(bytes));
  EXPECT_EQ(bytes, narrow_string("\x5E\x4D\x3C\x2B\x1A\x00", 6));
}

TEST(AdapterListOnThisMachine, SysfsListIsSane) {
  alignas(IP_ADAPTER_INFO) unsigned char buffer[adapter_buffer_size];
  ULONG size = sizeof(buffer);
  const DWORD result = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer), &size);
  ASSERT_TRUE(result == ERROR_SUCCESS || result == ERROR_NO_DATA || result == ERROR_BUFFER_OVERFLOW)
      << result;
  if (result != ERROR_SUCCESS) return;
  DWORD last_index = 0;
  std::size_t count = 0;
  for (auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer); a != nullptr; a = a->Next) {
    ASSERT_LT(count++, adapter_buffer_records);
    EXPECT_STRNE(a->AdapterName, "lo");
    EXPECT_NE(a->AdapterName[0], '\0');
    EXPECT_EQ(std::strncmp(a->Description, a->AdapterName, std::strlen(a->AdapterName)), 0);
    EXPECT_EQ(a->AddressLength, 6u);
    EXPECT_GT(a->Index, last_index) << "kernel order";
    last_index = a->Index;
    EXPECT_TRUE(
        std::filesystem::exists(std::string("/sys/class/net/") + a->AdapterName + "/device"));
  }
}

TEST(VolumeSerialOnThisMachine, SerialIsStableAndOnlyNameAndSerialAreWritten) {
  char name[100];
  std::memset(name, 'x', sizeof(name));
  DWORD serial = 0, second = 0, component = 0xC0FFEE, flags = 0xBEEF;
  char fs_name[8] = "canary";
  ASSERT_TRUE(GetVolumeInformationA("c:\\", name, sizeof(name), &serial, &component, &flags,
                                    fs_name, sizeof(fs_name)));
  EXPECT_NE(serial, 0u);
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(name[1], 'x');
  EXPECT_EQ(component, 0xC0FFEEu);
  EXPECT_EQ(flags, 0xBEEFu);
  EXPECT_STREQ(fs_name, "canary");
  ASSERT_TRUE(GetVolumeInformationA("d:\\", nullptr, 0, &second, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(second, serial) << "the same filesystem for any root";
}

}  // namespace
}  // namespace idmint::posix
