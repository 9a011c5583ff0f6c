// Linux shows a generation counter as a device of the ACPI bus, named by its
// hardware id ("VMGENCTR:00" on Firecracker and other VMMs, "QEMUVGID:00" on
// QEMU, "Hyper_V_Gen_Counter_V1:00" on Hyper-V), as a device bound to the
// vmgenid driver where that is loaded (on the platform bus for a device
// tree), or as a device node /dev/vmgenid of older patches.
// Everything is read below system_files_root(), names and times only: these
// are the system's own files, and nothing here opens one.
#include "identity/clone_signs.h"
#include "platform/syscalls.h"
#include "runtime/allocation.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace idmint {
namespace {

const char* const counter_ids[] = {"VMGENCTR", "QEMUVGID", "VM_GEN_COUNTER",
                                   "Hyper_V_Gen_Counter_V1"};

narrow_string under_root(const char* path) {
  narrow_string full(platform::syscalls().system_files_root());
  full += path;
  return full;
}

bool same_ascii_letters(const char* a, const char* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// "<id>:<instance>", the form the ACPI bus names its devices in.
bool names_a_counter(const char* name) {
  const char* colon = std::strchr(name, ':');
  if (colon == nullptr) return false;
  const auto length = static_cast<std::size_t>(colon - name);
  for (const char* id : counter_ids) {
    if (std::strlen(id) == length && same_ascii_letters(name, id, length)) return true;
  }
  return false;
}

// Whether a folder lists a name that `wanted` accepts.
bool lists(const char* folder, bool (*wanted)(const char*)) {
  auto& sys = platform::syscalls();
  DIR* listing = sys.open_directory_at(AT_FDCWD, under_root(folder).c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (!found) {
    const struct dirent* entry = sys.readdir(listing);
    if (entry == nullptr) break;
    found = wanted(entry->d_name);
  }
  sys.closedir(listing);
  return found;
}

// A driver's folder holds its control files and one link per bound device.
bool bound_device(const char* name) {
  static const char* const controls[] = {".",      "..",     "bind",   "unbind",
                                         "uevent", "module", "new_id", "remove_id"};
  for (const char* control : controls) {
    if (std::strcmp(name, control) == 0) return false;
  }
  return true;
}

bool stat_at(const narrow_string& path, int flags, struct stat& info) {
  return platform::syscalls().fstatat(AT_FDCWD, path.c_str(), &info, flags) == 0;
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

bool vm_generation_counter_present() {
  struct stat info;
  return stat_at(under_root("/dev/vmgenid"), AT_SYMLINK_NOFOLLOW, info) ||
         lists("/sys/bus/acpi/devices", names_a_counter) ||
         lists("/sys/bus/acpi/drivers/vmgenid", bound_device) ||
         lists("/sys/bus/platform/drivers/vmgenid", bound_device);
}

code_age age_against_machine_identity(const char* file) {
  struct stat code, machine;
  // The data folder is open to other accounts: what is not a regular file
  // of its own name there tells nothing.
  if (file == nullptr || !stat_at(narrow_string(file), AT_SYMLINK_NOFOLLOW, code) ||
      !S_ISREG(code.st_mode)) {
    return code_age::unknown;
  }
  // An empty machine-id is an image's, still waiting for its first boot.
  if (!stat_at(under_root("/etc/machine-id"), 0, machine) || !S_ISREG(machine.st_mode) ||
      machine.st_size == 0) {
    return code_age::unknown;
  }
  return earlier(code.st_mtim, machine.st_mtim) ? code_age::older_than_machine
                                                : code_age::not_older;
}

}  // namespace idmint

namespace idmint::posix {

const char* system_files_root() {
  return "";
}

}  // namespace idmint::posix
