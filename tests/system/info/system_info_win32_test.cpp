// The Windows queries against the real system (Wine when the tests run here),
// and the arguments they pass to it.
#include "system/info/system_info.h"

#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <regex>
#include <string>

namespace idmint {
namespace {

using test::scoped_syscall;

struct socket_calls {
  int family = 0, type = 0, protocol = -1;
  bool null_info = false;
  GROUP group = 1;
  DWORD flags = 1;
  DWORD code = 0;
  DWORD out_size = 0;
  bool opens = true;
  int ioctl_result = 0;
  DWORD returned = 0;
  int closes = 0;
};
socket_calls* g_calls = nullptr;
constexpr SOCKET recorded_socket = 0x1234;

SOCKET WINAPI recording_socket(int family, int type, int protocol, LPWSAPROTOCOL_INFOA info,
                               GROUP group, DWORD flags) {
  g_calls->family = family;
  g_calls->type = type;
  g_calls->protocol = protocol;
  g_calls->null_info = info == nullptr;
  g_calls->group = group;
  g_calls->flags = flags;
  return g_calls->opens ? recorded_socket : INVALID_SOCKET;
}
int WINAPI recording_ioctl(SOCKET, DWORD code, LPVOID, DWORD, LPVOID out, DWORD out_size,
                           LPDWORD returned, LPWSAOVERLAPPED, LPWSAOVERLAPPED_COMPLETION_ROUTINE) {
  g_calls->code = code;
  g_calls->out_size = out_size;
  std::memset(out, 0, out_size);
  static_cast<INTERFACE_INFO*>(out)[0].iiFlags = IFF_UP | IFF_BROADCAST;
  *returned = g_calls->returned;
  return g_calls->ioctl_result;
}
int WINAPI recording_close(SOCKET socket) {
  if (socket == recorded_socket) ++g_calls->closes;
  return 0;
}

TEST(NetworkKindWin32, SocketAndInterfaceListCalls) {
  struct row {
    const char* name;
    bool opens;
    int ioctl_result;
    DWORD returned;
    std::int32_t kind;
    int closes;
  };
  const row rows[] = {
      {"one local network entry", true, 0, 76, 0, 1},
      {"socket refused", false, 0, 76, -1, 0},
      {"list refused", true, SOCKET_ERROR, 0, -1, 1},
      {"list shorter than one entry", true, 0, 75, -1, 1},
  };
  scoped_syscall open(&platform::syscall_table::WSASocketA, recording_socket);
  scoped_syscall ioctl(&platform::syscall_table::WSAIoctl, recording_ioctl);
  scoped_syscall close(&platform::syscall_table::closesocket, recording_close);
  for (const row& r : rows) {
    socket_calls calls;
    calls.opens = r.opens;
    calls.ioctl_result = r.ioctl_result;
    calls.returned = r.returned;
    g_calls = &calls;
    EXPECT_EQ(network_connection_kind(), r.kind) << r.name;
    EXPECT_EQ(calls.closes, r.closes) << r.name;
    EXPECT_EQ(calls.family, 2);
    EXPECT_EQ(calls.type, 2);
    EXPECT_EQ(calls.protocol, 0);
    EXPECT_TRUE(calls.null_info);
    EXPECT_EQ(calls.group, 0u);
    EXPECT_EQ(calls.flags, 0u);
    if (r.opens) {
      EXPECT_EQ(calls.code, 0x4004747Fu) << r.name;
      EXPECT_EQ(calls.out_size, 1520u) << r.name;
    }
  }
  g_calls = nullptr;
}

TEST(NetworkKindWin32, NeedsTheSocketsLibraryStarted) {
  EXPECT_EQ(network_connection_kind(), -1) << "the query never starts it";
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const std::int32_t kind = network_connection_kind();
  WSACleanup();
  EXPECT_GE(kind, -1);
  EXPECT_LE(kind, 2);
  EXPECT_NE(kind, -1) << "a machine with a loopback and a network interface";
}

TEST(SystemQueriesWin32, RealAnswers) {
  // Wine lets every process lock the service database.
  EXPECT_TRUE(can_lock_service_database());

  user_info user{};
  ASSERT_TRUE(read_user_name(user));
  EXPECT_FALSE(user.user_name.empty());

  os_info os{};
  ASSERT_TRUE(read_os_version(os));
  EXPECT_TRUE(std::regex_match(os.version_code.c_str(), std::regex("M[0-9]+m[0-9]+B[0-9]+P2")))
      << os.version_code.c_str();
  EXPECT_GE(os.os_kind, 4);
  // This program declares Windows 7 to 11 in its manifest, so it is told the
  // release the system itself reports, Windows 10 and 11 included.
  using rtl_get_version_fn = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto rtl_get_version = reinterpret_cast<rtl_get_version_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
  ASSERT_NE(rtl_get_version, nullptr);
  OSVERSIONINFOW system{};
  system.dwOSVersionInfoSize = sizeof system;
  ASSERT_EQ(rtl_get_version(&system), 0);
  const std::string system_code = "M" + std::to_string(system.dwMajorVersion) + "m" +
                                  std::to_string(system.dwMinorVersion) + "B" +
                                  std::to_string(system.dwBuildNumber) + "P2";
  EXPECT_EQ(os.version_code.c_str(), system_code);

  // A 32-bit program that is not large-address aware sees at most 2 GiB - 1.
  memory_info memory{};
  ASSERT_TRUE(read_memory_size(memory));
  EXPECT_GT(memory.total_mib, 0u);
  EXPECT_LE(memory.total_mib, 2047u);

  EXPECT_TRUE(std::regex_match(screen_size_text().c_str(), std::regex("[0-9]+\\*[0-9]+")));
  EXPECT_TRUE(
      std::regex_match(system_language_code().c_str(), std::regex("EN_US|CHN_PRC|LANG[0-9a-f]+")));
}

// The values as the registry holds them: Wine's prefix names an Internet
// Explorer version and no Flash Player.
TEST(BrowserVersionsWin32, ValuesOfTheRealRegistry) {
  char expected[1024] = {};
  DWORD size = sizeof(expected);
  const bool has_ie = RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer",
                                   "Version", RRF_RT_REG_SZ, nullptr, expected, &size) == 0;
  ie_info ie{-5, "old"};
  ASSERT_EQ(read_ie_version(ie), has_ie);
  if (has_ie) {
    EXPECT_EQ(std::string(ie.version.c_str()), expected);
    if (std::strncmp(expected, "9.", 2) == 0) {
      EXPECT_EQ(ie.ie_kind, 4) << "Wine's 9.11";
    }
  }
  size = sizeof(expected);
  const bool has_flash =
      RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Macromedia\\FlashPlayer", "CurrentVersion",
                   RRF_RT_REG_SZ, nullptr, expected, &size) == 0;
  narrow_string flash = "old";
  EXPECT_EQ(read_flash_version(flash), has_flash);
  if (!has_flash) {
    EXPECT_EQ(flash, "old");
  }
}

}  // namespace
}  // namespace idmint
