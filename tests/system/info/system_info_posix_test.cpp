// The POSIX stand-ins of the system queries, against the real system where it
// can show the answer and over fakes of the seam where it cannot.
#include "system/info/system_info.h"

#include "com/module_file.h"
#include "support/temp_folder.h"
#include "system/registry/registry_test_key.h"
#include "system/registry/registry.h"
#include "support/other_account_libraries_posix.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace idmint {
namespace {

using test::scoped_syscall;

// --- The right to manage services, under three identities ------------------

// Runs one test of this program again under setpriv with the given options;
// true when that one test ran and passed.
bool passes_as(const std::string& setpriv_options, const char* test_name) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return false;
  self[length] = '\0';
  const std::string command = "IDMINT_SECOND_IDENTITY=1 " + test::other_account_library_path() +
                              " setpriv " + setpriv_options + " '" + self +
                              "' --gtest_filter=" + test_name + " 2>&1";
  FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return false;
  std::string output;
  char chunk[512];
  while (std::fgets(chunk, sizeof(chunk), child) != nullptr) output += chunk;
  const int status = ::pclose(child);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         output.find("[  PASSED  ] 1 test.") != std::string::npos;
}

bool second_identity() {
  return std::getenv("IDMINT_SECOND_IDENTITY") != nullptr;
}

const char nobody[] = "--reuid=65534 --regid=65534 --clear-groups";

TEST(ServiceRightPosix, RootMayLock) {
  if (second_identity()) GTEST_SKIP();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  EXPECT_TRUE(can_lock_service_database());
}

TEST(ServiceRightPosix, OtherAccountsOnlyWithSysAdmin) {
  if (second_identity()) GTEST_SKIP();
  if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0)
    GTEST_SKIP() << "needs root and setpriv for the second identity";
  EXPECT_TRUE(passes_as(nobody, "ServiceRightPosix.AsNobodyWithoutCapabilities"));
  EXPECT_TRUE(passes_as(std::string(nobody) + " --inh-caps=+sys_admin --ambient-caps=+sys_admin",
                        "ServiceRightPosix.AsNobodyWithSysAdmin"));
}

TEST(ServiceRightPosix, AsNobodyWithoutCapabilities) {
  if (!second_identity()) GTEST_SKIP() << "run by OtherAccountsOnlyWithSysAdmin";
  ASSERT_EQ(::geteuid(), 65534u);
  EXPECT_FALSE(can_lock_service_database());
}

TEST(ServiceRightPosix, AsNobodyWithSysAdmin) {
  if (!second_identity()) GTEST_SKIP() << "run by OtherAccountsOnlyWithSysAdmin";
  ASSERT_EQ(::geteuid(), 65534u);
  EXPECT_TRUE(can_lock_service_database());
}

TEST(ServiceRightPosix, OnlyTheLocalManagerWithLockAccess) {
  EXPECT_EQ(posix::OpenSCManagerA("otherhost", nullptr, SC_MANAGER_LOCK), nullptr);
  EXPECT_EQ(posix::OpenSCManagerA(nullptr, "ServicesActive", SC_MANAGER_LOCK), nullptr);
  EXPECT_EQ(posix::OpenSCManagerA(nullptr, nullptr, 0xF003F), nullptr) << "all access";
  char other;
  EXPECT_EQ(posix::LockServiceDatabase(&other), nullptr);
}

// --- Interfaces from getifaddrs ---------------------------------------------

struct raw_interface {
  int family;
  unsigned flags;
};
std::vector<raw_interface> g_raw;
std::vector<ifaddrs> g_entries;
std::vector<sockaddr_in6> g_addresses;  // large enough for either family
int g_frees = 0;
bool g_list_fails = false;

int fake_getifaddrs(ifaddrs** list) {
  if (g_list_fails) return -1;
  g_entries.assign(g_raw.size(), ifaddrs{});
  g_addresses.assign(g_raw.size(), sockaddr_in6{});
  for (std::size_t i = 0; i < g_raw.size(); ++i) {
    g_addresses[i].sin6_family = static_cast<sa_family_t>(g_raw[i].family);
    g_entries[i].ifa_addr =
        g_raw[i].family < 0 ? nullptr : reinterpret_cast<sockaddr*>(&g_addresses[i]);
    g_entries[i].ifa_flags = g_raw[i].flags;
    g_entries[i].ifa_next = i + 1 < g_raw.size() ? &g_entries[i + 1] : nullptr;
  }
  *list = g_entries.empty() ? nullptr : g_entries.data();
  return 0;
}
void fake_freeifaddrs(ifaddrs*) {
  ++g_frees;
}

TEST(NetworkKindPosix, AddressesOfInterfacesThatAreUp) {
  const unsigned up = IFF_UP | IFF_RUNNING;
  const raw_interface loopback{AF_INET, up | IFF_LOOPBACK};
  const raw_interface lan{AF_INET, up | IFF_BROADCAST};
  const raw_interface ptp{AF_INET, up | IFF_POINTOPOINT};
  struct row {
    const char* name;
    std::vector<raw_interface> list;
    std::int32_t kind;
  };
  const row rows[] = {
      {"interface that is down", {loopback, {AF_INET, IFF_BROADCAST}}, -1},
      {"IPv6 address only", {loopback, {AF_INET6, up | IFF_BROADCAST}}, -1},
      {"link without an address", {{-1, up | IFF_BROADCAST}, ptp}, 2},
      {"packet address of a line", {{AF_PACKET, up | IFF_BROADCAST}, ptp}, 2},
      {"twenty addresses", std::vector<raw_interface>(20, lan), 0},
      {"twenty-one addresses: more than the Windows list holds",
       std::vector<raw_interface>(21, lan), -1},
      {"down ones do not count toward twenty",
       [&] {
         std::vector<raw_interface> list(20, lan);
         list.insert(list.begin(), {AF_INET, IFF_POINTOPOINT});
         return list;
       }(),
       0},
  };
  scoped_syscall list(&platform::syscall_table::getifaddrs, fake_getifaddrs);
  scoped_syscall free(&platform::syscall_table::freeifaddrs, fake_freeifaddrs);
  for (const row& r : rows) {
    g_raw = r.list;
    g_frees = 0;
    EXPECT_EQ(network_connection_kind(), r.kind) << r.name;
    EXPECT_EQ(g_frees, 1) << r.name;
  }
  g_list_fails = true;
  g_frees = 0;
  EXPECT_EQ(network_connection_kind(), -1) << "getifaddrs fails";
  EXPECT_EQ(g_frees, 0);
  g_list_fails = false;
}

TEST(NetworkKindPosix, ThisMachine) {
  // This machine's interfaces, counted here with the same rules.
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  bool lan = false, ptp = false;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    (entry->ifa_flags & IFF_POINTOPOINT ? ptp : lan) = true;
  }
  ::freeifaddrs(list);
  const std::int32_t expected = ptp ? (lan ? 1 : 2) : (lan ? 0 : -1);
  EXPECT_EQ(network_connection_kind(), expected);
}

// --- User, release, memory ----------------------------------------------------

TEST(UserNamePosix, EffectiveUserAndShortBuffer) {
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  user_info info{};
  ASSERT_TRUE(read_user_name(info));
  EXPECT_EQ(std::string(info.user_name.c_str()), entry->pw_name);

  const DWORD needed = static_cast<DWORD>(std::strlen(entry->pw_name) + 1);
  char buffer[4] = {'#', '#', '#', '#'};
  DWORD size = needed - 1;
  EXPECT_FALSE(posix::GetUserNameA(buffer, &size));
  EXPECT_EQ(size, needed);
  EXPECT_EQ(buffer[0], '#') << "a short buffer is not written";
}

TEST(OsVersionPosix, KernelRelease) {
  utsname names;
  ASSERT_EQ(::uname(&names), 0);
  unsigned major = 0, minor = 0, build = 0;
  ASSERT_GE(std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build), 2);
  os_info info{};
  ASSERT_TRUE(read_os_version(info));
  EXPECT_EQ(info.os_kind, os_kind_linux);
  EXPECT_EQ(info.version_code, ("M" + std::to_string(major) + "m" + std::to_string(minor) + "B" +
                                std::to_string(build) + "P76")
                                   .c_str());
  EXPECT_EQ(std::string(info.service_pack.c_str()), std::string(names.version).substr(0, 127));
}

TEST(OsVersionPosix, RecordSizes) {
  OSVERSIONINFOEXA record;
  for (const DWORD size : {148u, 156u}) {
    std::memset(&record, 0xA5, sizeof(record));
    record.dwOSVersionInfoSize = size;
    EXPECT_TRUE(posix::GetVersionExA(&record)) << size;
    EXPECT_EQ(record.dwOSVersionInfoSize, size);
    EXPECT_EQ(record.dwPlatformId, linux_platform_id);
    if (size == 148) {
      EXPECT_EQ(record.wProductType, 0xA5) << "beyond the base record";
    }
  }
  for (const DWORD size : {0u, 147u, 157u}) {
    record.dwOSVersionInfoSize = size;
    EXPECT_FALSE(posix::GetVersionExA(&record)) << size;
  }
}

std::optional<unsigned long long> meminfo_total_bytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  unsigned long long kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemTotal:") return kib * 1024;
  }
  return std::nullopt;
}

TEST(MemorySizePosix, ThirtyTwoBitViewOfThisMachine) {
  const std::optional<unsigned long long> total = meminfo_total_bytes();
  ASSERT_TRUE(total.has_value());
  const unsigned long long expected = *total > 0x7FFFFFFFull ? 0x7FFFFFFFull : *total;
  memory_info info{};
  ASSERT_TRUE(read_memory_size(info));
  EXPECT_EQ(info.total_mib, expected >> 20);
  EXPECT_EQ(std::string(info.text.c_str()), "Mp" + std::to_string(expected));
}

// --- Version notes behind links, and files that are not regular -----------------

TEST(FileVersionPosix, LinksToTheVersionedFileAndOtherKinds) {
  test::temp_folder folder("idmint-version");
  const std::string module = test::file_beside_program(IDMINT_MODULE_FILE);
  const std::filesystem::path link = folder.path() / "libidmint.so";
  std::filesystem::create_symlink(module, link);
  const std::filesystem::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path to_fifo = folder.path() / "link-to-fifo";
  std::filesystem::create_symlink(fifo, to_fifo);
  struct row {
    std::string path;
    const char* text;
  };
  const row rows[] = {
      {test::file_beside_program("libidmint.so"), "9.0.1128.1111"},  // the build's link chain
      {link.string(), "9.0.1128.1111"},
      {fifo.string(), ""},  // never opened, so never blocks
      {to_fifo.string(), ""},
      {folder.text(), ""},
      {"/dev/null", ""},
  };
  for (const row& r : rows) {
    EXPECT_EQ(std::string(file_version_text(r.path.c_str()).c_str()), r.text) << r.path;
  }
}

// --- Browser versions in the machine-wide store --------------------------------

TEST(BrowserVersionsPosix, NoneInAFreshStoreThenTheWrittenValues) {
  test::registry_test_key stores;  // both stores in a temporary folder
  ie_info ie{-5, "old"};
  narrow_string flash = "old";
  EXPECT_FALSE(read_ie_version(ie));
  EXPECT_FALSE(read_flash_version(flash));
  EXPECT_EQ(ie.version, "old");
  EXPECT_EQ(flash, "old");

  ASSERT_TRUE(registry_write_string(
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\Version", "8.0.6001.18702"));
  ASSERT_TRUE(registry_write_string(
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Macromedia\\FlashPlayer\\CurrentVersion", "10,0,45,2"));
  ASSERT_TRUE(read_ie_version(ie));
  EXPECT_EQ(ie.ie_kind, 3);
  EXPECT_EQ(ie.version, "8.0.6001.18702");
  ASSERT_TRUE(read_flash_version(flash));
  EXPECT_EQ(flash, "10,0,45,2");
}

// --- Language from the locale -----------------------------------------------

class saved_locale {
 public:
  saved_locale() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(names_[i]);
      if (value != nullptr) values_[i] = value;
    }
  }
  ~saved_locale() {
    for (int i = 0; i < 3; ++i) {
      if (values_[i]) {
        ::setenv(names_[i], values_[i]->c_str(), 1);
      } else {
        ::unsetenv(names_[i]);
      }
    }
  }
  void set(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        ::setenv(names_[i], values[i], 1);
      } else {
        ::unsetenv(names_[i]);
      }
    }
  }

 private:
  const char* names_[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> values_[3];
};

TEST(LanguagePosix, LocaleOfTheProcess) {
  struct row {
    const char *all, *messages, *lang;
    const char* code;
  };
  const row rows[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", "CHN_PRC"},
      {nullptr, nullptr, "en_US.UTF-8", "EN_US"},
      {nullptr, nullptr, "zh_TW.UTF-8", "LANG404"},
      {nullptr, nullptr, "zh_HK", "LANGc04"},
      {nullptr, nullptr, "de_DE.ISO-8859-15@euro", "LANG407"},
      {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "LANG40c"},
      {"ja_JP.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "LANG411"},
      {"", "", "fr_CA.UTF-8", "LANGc0c"},
      {nullptr, nullptr, "en", "LANG9"},
      {nullptr, nullptr, "C.UTF-8", "EN_US"},
      {"POSIX", nullptr, "de_DE.UTF-8", "EN_US"},
      {nullptr, nullptr, nullptr, "EN_US"},
      {nullptr, nullptr, "xx_YY.UTF-8", "EN_US"},
      {nullptr, nullptr, ".UTF-8", "EN_US"},
  };
  saved_locale saved;
  for (const row& r : rows) {
    saved.set(r.all, r.messages, r.lang);
    EXPECT_EQ(std::string(system_language_code().c_str()), r.code)
        << (r.all ? r.all : "-") << " " << (r.messages ? r.messages : "-") << " "
        << (r.lang ? r.lang : "-");
  }
}

// --- Screen from DRM connectors ---------------------------------------------

std::string g_drm_folder;
const char* fake_drm_folder() {
  return g_drm_folder.c_str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void add_connector(const std::filesystem::path& root, const char* name, const char* status,
                   const char* modes) {
  write_file(root / name / "status", status);
  if (modes != nullptr) write_file(root / name / "modes", modes);
}

TEST(ScreenPosix, FirstConnectedConnectorsPreferredMode) {
  struct row {
    const char* name;
    void (*build)(const std::filesystem::path&);
    const char* text;
  };
  const row rows[] = {
      {"no connector: a server",
       [](const std::filesystem::path& root) { write_file(root / "version", "drm 1.1.0\n"); },
       "0*0"},
      {"disconnected only",
       [](const std::filesystem::path& root) {
         add_connector(root, "card0-HDMI-A-1", "disconnected\n", "");
       },
       "0*0"},
      {"connected",
       [](const std::filesystem::path& root) {
         add_connector(root, "card0-DP-1", "disconnected\n", "");
         add_connector(root, "card0-HDMI-A-1", "connected\n", "2560x1440\n1920x1080\n1280x720\n");
       },
       "2560*1440"},
      {"first of two connected, in name order",
       [](const std::filesystem::path& root) {
         add_connector(root, "card1-eDP-1", "connected\n", "1366x768\n");
         add_connector(root, "card0-VGA-1", "connected\n", "1024x768\n");
       },
       "1024*768"},
      {"connected without modes, then one with",
       [](const std::filesystem::path& root) {
         add_connector(root, "card0-DP-1", "connected\n", "");
         add_connector(root, "card0-DP-2", "connected\n", "1920x1080i\n");
       },
       "1920*1080"},
      {"unreadable mode text",
       [](const std::filesystem::path& root) {
         add_connector(root, "card0-DP-1", "connected\n", "wide\n");
         add_connector(root, "card0-DP-3", "connected\n", "99999999x1\n");
       },
       "0*0"},
      {"status that is a folder",
       [](const std::filesystem::path& root) {
         std::filesystem::create_directories(root / "card0-DP-1" / "status");
         write_file(root / "card0-DP-1" / "modes", "800x600\n");
       },
       "0*0"},
  };
  scoped_syscall folder(&platform::syscall_table::drm_class_folder, fake_drm_folder);
  for (const row& r : rows) {
    test::temp_folder root("idmint-drm");
    r.build(root.path());
    g_drm_folder = root.text();
    EXPECT_EQ(std::string(screen_size_text().c_str()), r.text) << r.name;
  }
  g_drm_folder = "/nonexistent/drm";
  EXPECT_EQ(std::string(screen_size_text().c_str()), "0*0") << "no DRM class folder";
}

TEST(ScreenPosix, ThisMachine) {
  if (std::filesystem::exists("/sys/class/drm")) GTEST_SKIP() << "a machine with DRM devices";
  EXPECT_EQ(screen_size_text(), "0*0");
}

}  // namespace
}  // namespace idmint
