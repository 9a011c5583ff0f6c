// The system queries' rules, from tables, on both targets: the platform's
// answers come from fakes behind the seam.
#include "system/info/system_info.h"

#include "support/syscall_override.h"
#include "system/info/fake_interfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace idmint {
namespace {

using test::interface_role;
using test::scoped_syscall;

// --- Service manager lock ---------------------------------------------------

struct manager_fake {
  bool opens = true;
  bool locks = true;
  DWORD lock_error = 0;
  DWORD access = 0;
  bool null_names = false;
  int unlocks = 0;
  int closes = 0;
};
manager_fake* g_manager = nullptr;
char g_manager_token;
char g_lock_token;
// SC_HANDLE and SC_LOCK are distinct pointer types on Windows.
SC_HANDLE const g_manager_handle = reinterpret_cast<SC_HANDLE>(&g_manager_token);
SC_LOCK const g_lock_handle = reinterpret_cast<SC_LOCK>(&g_lock_token);

SC_HANDLE WINAPI fake_open_manager(LPCSTR machine, LPCSTR database, DWORD access) {
  g_manager->access = access;
  g_manager->null_names = machine == nullptr && database == nullptr;
  return g_manager->opens ? g_manager_handle : nullptr;
}
SC_LOCK WINAPI fake_lock(SC_HANDLE manager) {
  return g_manager->locks && manager == g_manager_handle ? g_lock_handle : nullptr;
}
BOOL WINAPI fake_unlock(SC_LOCK lock) {
  if (lock == g_lock_handle) ++g_manager->unlocks;
  return TRUE;
}
BOOL WINAPI fake_close_manager(SC_HANDLE handle) {
  if (handle == g_manager_handle) ++g_manager->closes;
  return TRUE;
}
DWORD WINAPI fake_lock_error() {
  return g_manager->lock_error;
}

TEST(ServiceDatabaseLock, GrantedWhenLockedOrHeldByAnotherProcess) {
  struct row {
    const char* name;
    bool opens, locks;
    DWORD error;
    bool granted;
    int unlocks, closes;
  };
  const row rows[] = {
      {"lock taken and given back", true, true, 0, true, 1, 1},
      {"lock held by another process", true, false, ERROR_SERVICE_DATABASE_LOCKED, true, 0, 1},
      {"lock refused", true, false, ERROR_ACCESS_DENIED, false, 0, 1},
      {"manager not opened", false, false, 0, false, 0, 0},
  };
  scoped_syscall open(&platform::syscall_table::OpenSCManagerA, fake_open_manager);
  scoped_syscall lock(&platform::syscall_table::LockServiceDatabase, fake_lock);
  scoped_syscall unlock(&platform::syscall_table::UnlockServiceDatabase, fake_unlock);
  scoped_syscall close(&platform::syscall_table::CloseServiceHandle, fake_close_manager);
  scoped_syscall error(&platform::syscall_table::GetLastError, fake_lock_error);
  for (const row& r : rows) {
    manager_fake fake;
    fake.opens = r.opens;
    fake.locks = r.locks;
    fake.lock_error = r.error;
    g_manager = &fake;
    EXPECT_EQ(can_lock_service_database(), r.granted) << r.name;
    EXPECT_EQ(fake.access, SC_MANAGER_LOCK) << r.name;
    EXPECT_TRUE(fake.null_names) << r.name;
    EXPECT_EQ(fake.unlocks, r.unlocks) << r.name;
    EXPECT_EQ(fake.closes, r.closes) << r.name;
  }
  g_manager = nullptr;
}

// --- Network kind -----------------------------------------------------------

TEST(NetworkKind, ClassifiesTheInterfacesLoopbackAside) {
  struct row {
    const char* name;
    std::vector<interface_role> roles;
    std::int32_t kind;
  };
  const interface_role loopback = interface_role::loopback;
  const interface_role lan = interface_role::local_network;
  const interface_role ptp = interface_role::point_to_point;
  const row rows[] = {
      {"empty list", {}, -1},
      {"loopback only", {loopback}, -1},
      {"local network", {loopback, lan}, 0},
      {"two local networks", {lan, loopback, lan}, 0},
      {"local network and dial-up", {loopback, lan, ptp}, 1},
      {"dial-up before the local network", {ptp, lan}, 1},
      {"point-to-point only", {loopback, ptp}, 2},
      {"two point-to-point lines", {ptp, ptp}, 2},
  };
  for (const row& r : rows) {
    test::scoped_interface_list list(r.roles);
    EXPECT_EQ(network_connection_kind(), r.kind) << r.name;
    EXPECT_EQ(list.taken(), 1) << r.name;
    EXPECT_EQ(list.released(), 1) << r.name;
  }
}

// --- File versions ----------------------------------------------------------

struct version_block_fake {
  DWORD size = sizeof(VS_FIXEDFILEINFO);
  bool reads = true;
  bool has_root = true;
  UINT root_size = sizeof(VS_FIXEDFILEINFO);
  DWORD size_given = 0;
  bool root_asked = false;
};
version_block_fake* g_block = nullptr;

DWORD WINAPI fake_version_size(LPCSTR, LPDWORD) {
  return g_block->size;
}
BOOL WINAPI fake_version_read(LPCSTR, DWORD, DWORD size, LPVOID data) {
  g_block->size_given = size;
  if (!g_block->reads) return FALSE;
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BDu;
  fixed.dwFileVersionMS = 0x00090000u;
  fixed.dwFileVersionLS = 0x04680457u;
  std::memcpy(data, &fixed, sizeof(fixed));
  return TRUE;
}
BOOL WINAPI fake_version_query(LPCVOID block, LPCSTR sub_block, LPVOID* value, PUINT size) {
  g_block->root_asked = std::strcmp(sub_block, "\\") == 0;
  if (!g_block->has_root || !g_block->root_asked) return FALSE;
  *value = const_cast<void*>(block);
  *size = g_block->root_size;
  return TRUE;
}

TEST(FileVersion, ReadsTheRootRecordOrLeavesTheOutputs) {
  struct row {
    const char* name;
    DWORD size;
    bool reads, has_root;
    UINT root_size;
    bool found;
    const char* text;
  };
  const row rows[] = {
      {"version block", sizeof(VS_FIXEDFILEINFO), true, true, 52, true, "9.0.1128.1111"},
      {"no version block", 0, true, true, 52, false, ""},
      {"block not readable", sizeof(VS_FIXEDFILEINFO), false, true, 52, false, ""},
      {"no root record", sizeof(VS_FIXEDFILEINFO), true, false, 52, false, ""},
      {"root shorter than the fixed record", sizeof(VS_FIXEDFILEINFO), true, true, 8, false, ""},
  };
  scoped_syscall size(&platform::syscall_table::GetFileVersionInfoSizeA, fake_version_size);
  scoped_syscall read(&platform::syscall_table::GetFileVersionInfoA, fake_version_read);
  scoped_syscall query(&platform::syscall_table::VerQueryValueA, fake_version_query);
  for (const row& r : rows) {
    version_block_fake fake;
    fake.size = r.size;
    fake.reads = r.reads;
    fake.has_root = r.has_root;
    fake.root_size = r.root_size;
    g_block = &fake;
    std::uint16_t major = 7, minor = 7, build = 7, revision = 7;
    ASSERT_EQ(read_file_version("any.dll", major, minor, build, revision), r.found) << r.name;
    if (r.found) {
      EXPECT_EQ(fake.size_given, r.size) << r.name;
      EXPECT_TRUE(fake.root_asked) << r.name;
      EXPECT_EQ(major, 9);
      EXPECT_EQ(minor, 0);
      EXPECT_EQ(build, 1128);
      EXPECT_EQ(revision, 1111);
    } else {
      EXPECT_EQ(major + minor + build + revision, 28) << r.name << ": outputs kept";
    }
    EXPECT_EQ(std::string(file_version_text("any.dll").c_str()), r.text) << r.name;
  }
  g_block = nullptr;
}

// --- User name --------------------------------------------------------------

struct user_fake {
  BOOL result;
  DWORD count;
  const char* name;
  DWORD size_given = 0;
};
user_fake* g_user = nullptr;

BOOL WINAPI fake_user_name(LPSTR name, LPDWORD size) {
  g_user->size_given = *size;
  if (g_user->name != nullptr) std::strcpy(name, g_user->name);
  *size = g_user->count;
  return g_user->result;
}

TEST(UserName, TakesTheNameOrKeepsTheRecord) {
  struct row {
    const char* row_name;
    BOOL result;
    DWORD count;
    const char* name;
    bool found;
  };
  const row rows[] = {
      {"name with its zero counted", TRUE, 6, "alice", true},
      {"call fails", FALSE, 0, nullptr, false},
      {"count of zero", TRUE, 0, "", false},
      {"negative count", TRUE, 0xFFFFFFFFu, "x", false},
  };
  scoped_syscall call(&platform::syscall_table::GetUserNameA, fake_user_name);
  for (const row& r : rows) {
    user_fake fake{r.result, r.count, r.name};
    g_user = &fake;
    user_info info{"before", "kept"};
    ASSERT_EQ(read_user_name(info), r.found) << r.row_name;
    EXPECT_EQ(fake.size_given, 255u) << r.row_name;
    if (r.found) {
      EXPECT_EQ(std::string(info.user_name.c_str()), r.name) << r.row_name;
      EXPECT_TRUE(info.extra.empty()) << r.row_name;
    } else {
      EXPECT_EQ(info.user_name, "before") << r.row_name;
      EXPECT_EQ(info.extra, "kept") << r.row_name;
    }
  }
  g_user = nullptr;
}

// --- Operating system release -----------------------------------------------

OSVERSIONINFOEXA g_version;
bool g_version_fails = false;
DWORD g_version_size_given = 0;

BOOL WINAPI fake_version(LPOSVERSIONINFOA info) {
  g_version_size_given = info->dwOSVersionInfoSize;
  if (g_version_fails) return FALSE;
  std::memcpy(info, &g_version, sizeof(g_version));
  return TRUE;
}

TEST(OsVersion, KindFromTheReleaseTable) {
  struct row {
    DWORD major, minor, platform;
    BYTE product;
    std::int32_t kind;
  };
  const row rows[] = {
      {4, 0, 1, 1, 0},
      {4, 0, 2, 1, 3},
      {4, 10, 1, 1, 1},
      {4, 90, 1, 1, 2},
      {4, 3, 1, 1, -1},
      {5, 0, 2, 1, 4},
      {5, 1, 2, 1, 5},
      {5, 2, 2, 3, 6},
      {6, 0, 2, 1, 7},
      {6, 1, 2, 1, 8},
      {6, 3, 2, 1, 8},
      {6, 0, 2, 3, 9},
      {6, 2, 2, 2, 9},
      {10, 0, 2, 1, 10},
      {3, 51, 2, 1, -1},
      {6, 1, linux_platform_id, 1, 10},
      {2, 6, linux_platform_id, 0, 10},
  };
  scoped_syscall call(&platform::syscall_table::GetVersionExA, fake_version);
  g_version_fails = false;
  for (const row& r : rows) {
    std::memset(&g_version, 0, sizeof(g_version));
    g_version.dwMajorVersion = r.major;
    g_version.dwMinorVersion = r.minor;
    g_version.dwPlatformId = r.platform;
    g_version.wProductType = r.product;
    os_info info{};
    ASSERT_TRUE(read_os_version(info));
    EXPECT_EQ(info.os_kind, r.kind)
        << r.major << "." << r.minor << " platform " << r.platform << " product " << int{r.product};
  }
  EXPECT_EQ(g_version_size_given, 156u);
}

TEST(OsVersion, CodeAndServicePackOrKeptRecord) {
  scoped_syscall call(&platform::syscall_table::GetVersionExA, fake_version);
  std::memset(&g_version, 0, sizeof(g_version));
  g_version.dwMajorVersion = 5;
  g_version.dwMinorVersion = 1;
  g_version.dwBuildNumber = 2600;
  g_version.dwPlatformId = 2;
  std::strcpy(g_version.szCSDVersion, "Service Pack 3");
  g_version_fails = false;
  os_info info{};
  ASSERT_TRUE(read_os_version(info));
  EXPECT_EQ(info.os_kind, 5);
  EXPECT_EQ(info.version_code, "M5m1B2600P2");
  EXPECT_EQ(info.service_pack, "Service Pack 3");

  g_version.dwBuildNumber = 0xFFFFFFFFu;
  g_version.szCSDVersion[0] = '\0';
  ASSERT_TRUE(read_os_version(info));
  EXPECT_EQ(info.version_code, "M5m1B4294967295P2") << "unsigned decimal";
  EXPECT_EQ(info.service_pack, "");

  g_version_fails = true;
  os_info kept{42, "sp", "code"};
  EXPECT_FALSE(read_os_version(kept));
  EXPECT_EQ(kept.os_kind, 42);
  EXPECT_EQ(kept.service_pack, "sp");
  EXPECT_EQ(kept.version_code, "code");
  g_version_fails = false;
}

// --- Memory, language, screen -----------------------------------------------

DWORD g_total_phys = 0;
void WINAPI fake_memory_status(LPMEMORYSTATUS status) {
  status->dwTotalPhys = g_total_phys;
}

TEST(MemorySize, MebibytesAndByteText) {
  struct row {
    DWORD bytes;
    std::uint32_t mib;
    const char* text;
  };
  const row rows[] = {
      {0, 0, "Mp0"},
      {0xFFFFF, 0, "Mp1048575"},
      {0x100000, 1, "Mp1048576"},
      {0x7FFFFFFFu, 2047, "Mp2147483647"},
      {0xFFFFFFFFu, 4095, "Mp4294967295"},
  };
  scoped_syscall call(&platform::syscall_table::GlobalMemoryStatus, fake_memory_status);
  for (const row& r : rows) {
    g_total_phys = r.bytes;
    memory_info info{};
    ASSERT_TRUE(read_memory_size(info));
    EXPECT_EQ(info.total_mib, r.mib) << r.text;
    EXPECT_EQ(std::string(info.text.c_str()), r.text);
  }
}

LANGID g_language = 0;
LANGID WINAPI fake_language() {
  return g_language;
}

TEST(LanguageCode, NamedOrHexadecimal) {
  struct row {
    LANGID language;
    const char* code;
  };
  const row rows[] = {
      {0x0409, "EN_US"},   {0x0804, "CHN_PRC"}, {0x0C04, "LANGc04"}, {0x0404, "LANG404"},
      {0x0407, "LANG407"}, {0x0009, "LANG9"},   {0x0000, "LANG0"},   {0xFFFF, "LANGffff"},
  };
  scoped_syscall call(&platform::syscall_table::GetSystemDefaultLangID, fake_language);
  for (const row& r : rows) {
    g_language = r.language;
    EXPECT_EQ(std::string(system_language_code().c_str()), r.code);
  }
}

int g_width = 0, g_height = 0;
int WINAPI fake_metrics(int index) {
  return index == SM_CXSCREEN ? g_width : index == SM_CYSCREEN ? g_height : -7;
}

TEST(ScreenSize, WidthStarHeight) {
  struct row {
    int width, height;
    const char* text;
  };
  const row rows[] = {{1920, 1080, "1920*1080"}, {0, 0, "0*0"}, {-1, 768, "-1*768"}};
  scoped_syscall call(&platform::syscall_table::GetSystemMetrics, fake_metrics);
  for (const row& r : rows) {
    g_width = r.width;
    g_height = r.height;
    EXPECT_EQ(std::string(screen_size_text().c_str()), r.text);
  }
}

TEST(EnvironmentInfo, GathersTheThreeQueries) {
  test::scoped_interface_list list({interface_role::loopback, interface_role::point_to_point});
  scoped_syscall language(&platform::syscall_table::GetSystemDefaultLangID, fake_language);
  scoped_syscall metrics(&platform::syscall_table::GetSystemMetrics, fake_metrics);
  g_language = 0x0804;
  g_width = 800;
  g_height = 600;
  environment_info info{9, "x", "y", "z"};
  ASSERT_TRUE(read_environment_info(info));
  EXPECT_EQ(info.network_kind, 2);
  EXPECT_EQ(info.language, "CHN_PRC");
  EXPECT_EQ(info.screen, "800*600");
  EXPECT_TRUE(info.extra.empty());
}

}  // namespace
}  // namespace idmint
