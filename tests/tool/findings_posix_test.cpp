// The two notes of a machine that may be a clone, from a tree of the test's
// own laid out as Linux shows them.
#include "findings.h"
#include "identity/clone_signs.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"
#include "report.h"
#include "tool/machine_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace idmint {
namespace {

namespace fs = std::filesystem;

class CloneSigns : public ::testing::Test {
 protected:
  void SetUp() override { test::read_machine_files_below(root.text()); }
  void TearDown() override { platform::restore_syscalls(); }
  void make(const std::string& path) { fs::create_directories(root.path() / path); }
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static void age(const fs::path& path, int seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }
  test::temp_folder root{"idmint-machine"};
};

TEST_F(CloneSigns, GenerationCounterIsFoundByItsDevice) {
  struct row {
    const char* name;
    std::vector<std::string> folders;  // below the root
    bool present;
  };
  const row rows[] = {
      {"nothing", {}, false},
      {"other ACPI devices",
       {"sys/bus/acpi/devices/PNP0A08:00", "sys/bus/acpi/devices/device:00"},
       false},
      {"Firecracker and others", {"sys/bus/acpi/devices/VMGENCTR:00"}, true},
      {"QEMU", {"sys/bus/acpi/devices/QEMUVGID:00"}, true},
      {"Hyper-V, names in other case", {"sys/bus/acpi/devices/hyper_v_gen_counter_v1:00"}, true},
      {"an id that only begins like one", {"sys/bus/acpi/devices/VMGENCTRX:00"}, false},
      {"the id without an instance", {"sys/bus/acpi/devices/VMGENCTR"}, false},
      {"bound to the driver", {"sys/bus/acpi/drivers/vmgenid/ACPI0013:00"}, true},
      {"the driver with no device",
       {"sys/bus/acpi/drivers/vmgenid/module", "sys/bus/acpi/drivers/vmgenid/bind",
        "sys/bus/acpi/drivers/vmgenid/uevent"},
       false},
      {"a device tree machine", {"sys/bus/platform/drivers/vmgenid/fe000000.vmgenid"}, true},
  };
  for (const auto& r : rows) {
    fs::remove_all(root.path() / "sys");
    for (const auto& folder : r.folders) make(folder);
    EXPECT_EQ(vm_generation_counter_present(), r.present) << r.name;
  }
  fs::remove_all(root.path() / "sys");
  write(root.path() / "dev" / "vmgenid", "");
  EXPECT_TRUE(vm_generation_counter_present()) << "a device node";
}

TEST_F(CloneSigns, StoredCodeIsOlderOnlyWhenItsFileIsOlderThanTheMachinesIdentity) {
  const fs::path machine_id = root.path() / "etc" / "machine-id";
  const fs::path ini = root.path() / "data" / "pidstore9.ini";
  write(ini, "[setupparams]\nproductid=K3X\n");
  struct row {
    const char* name;
    const char* machine_id;  // nullptr: none
    int code_seconds;        // from now
    int machine_seconds;
    code_age expected;
  };
  const row rows[] = {
      {"code from the image", "0123456789abcdef0123456789abcdef\n", -3600, -60,
       code_age::older_than_machine},
      {"code drawn on this machine", "0123456789abcdef0123456789abcdef\n", -60, -3600,
       code_age::not_older},
      {"the same moment", "0123456789abcdef0123456789abcdef\n", -60, -60, code_age::not_older},
      {"an image's empty machine-id", "", -3600, -60, code_age::unknown},
      {"no machine-id", nullptr, -3600, -60, code_age::unknown},
  };
  for (const auto& r : rows) {
    fs::remove(machine_id);
    if (r.machine_id != nullptr) {
      write(machine_id, r.machine_id);
      age(machine_id, r.machine_seconds);
    }
    age(ini, r.code_seconds);
    EXPECT_EQ(age_against_machine_identity(ini.string().c_str()), r.expected) << r.name;
  }
  // A link planted in the shared folder is not followed.
  const fs::path link = root.path() / "data" / "link.ini";
  fs::create_symlink(ini, link);
  age(ini, -3600);
  EXPECT_EQ(age_against_machine_identity(link.string().c_str()), code_age::unknown);
  EXPECT_EQ(age_against_machine_identity((root.path() / "none.ini").string().c_str()),
            code_age::unknown);
}

// The notes as findings: present as notes, never refusing under --strict.
TEST_F(CloneSigns, NotesJoinTheFindingsWithoutMakingThemStrict) {
  const fs::path ini = root.path() / "data" / "pidstore9.ini";
  write(ini, "[setupparams]\nproductid=K3X\n");
  age(ini, -3600);
  write(root.path() / "etc" / "machine-id", "0123456789abcdef0123456789abcdef\n");
  make("sys/bus/acpi/devices/VMGENCTR:00");

  cli::report r;
  r.identity_source = "adapter";
  r.identity_bytes = "5E4D3C2B1A00";
  r.product_code = "K3X";
  r.ini_file = ini.string();
  r.code = cli::code_state::read;
  std::vector<cli::finding> found = cli::find_weaknesses(r);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_STREQ(found[0].name, "vm_generation_counter");
  EXPECT_STREQ(found[1].name, "code_older_than_machine_id");
  EXPECT_FALSE(cli::any_strict(found));

  // A code drawn in this run is this machine's own, whatever the file's age.
  r.code = cli::code_state::generated_and_stored;
  found = cli::find_weaknesses(r);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_STREQ(found[0].name, "vm_generation_counter");
}

}  // namespace
}  // namespace idmint
