// fleet_simulation: how often two clones of one machine get the same peer
// identifier.
//
// Every simulated clone has the same adapter (02:FC:00:00:00:01, as every
// clone of a cloud template does) and no stored code; its first run falls at
// a second drawn over a window. Each composes its identifier through the
// seam with the real composer, product code, seeding and runtime generator;
// only the adapter list, the data folder, the INI file, the clock and the
// entropy source are the clone's own, in memory. "clock alone" is the seed
// as it was, from the clock's seconds (the entropy source fails); "with
// entropy" gives each clone 32 bits of its own.
//
//   fleet_simulation [--scale=S]   trials: 100000 S at N=10, 10000 S at N=100,
//                                  1000 S at N=1000 (default S = 1)
#include "identity/peer_id_generator.h"
#include "platform/syscalls.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace idmint;

// One clone's machine: what its seam entries answer.
struct clone_state {
  std::int64_t first_run = 0;
  std::int64_t clock_reads = 0;
  std::uint64_t entropy = 0;
  bool entropy_works = true;
  std::string stored;  // empty: no code stored
};
clone_state g_clone;

std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

DWORD WINAPI one_adapter(PIP_ADAPTER_INFO info, PULONG size) {
  if (*size < sizeof(IP_ADAPTER_INFO)) return ERROR_BUFFER_OVERFLOW;
  std::memset(info, 0, sizeof *info);
  std::strcpy(info->Description, "eth0 (virtio_net)");
  const BYTE address[6] = {0x02, 0xFC, 0x00, 0x00, 0x00, 0x01};
  std::memcpy(info->Address, address, sizeof address);
  info->AddressLength = 6;
  return ERROR_SUCCESS;
}

BOOL WINAPI data_folder(HWND, LPSTR path, int, BOOL) {
  std::strcpy(path, "fleet");
  return TRUE;
}
DWORD WINAPI folder_exists(LPCSTR) {
  return FILE_ATTRIBUTE_DIRECTORY;
}
DWORD WINAPI read_code(LPCSTR, LPCSTR, LPCSTR default_text, LPSTR buffer, DWORD size, LPCSTR) {
  const std::string& text = g_clone.stored.empty() ? std::string(default_text) : g_clone.stored;
  const DWORD count = static_cast<DWORD>(text.size() < size ? text.size() : size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return count;
}
BOOL WINAPI store_code(LPCSTR, LPCSTR, LPCSTR text, LPCSTR) {
  g_clone.stored = text;
  return TRUE;
}
// A draw that gives "KLM" is drawn again until the second changes; each
// later read of the clock is the next second, or that loop never ends.
std::int64_t clone_clock(std::int64_t* now) {
  const std::int64_t seconds = g_clone.first_run + g_clone.clock_reads++;
  if (now != nullptr) *now = seconds;
  return seconds;
}
bool clone_entropy(void* buffer, std::size_t size) {
  if (!g_clone.entropy_works) return false;
  for (std::size_t i = 0; i < size; ++i) {
    static_cast<unsigned char*>(buffer)[i] =
        static_cast<unsigned char>(g_clone.entropy >> (8 * (i % 8)));
  }
  return true;
}

void use_clone_machine() {
  auto& sys = platform::syscalls();
  sys.GetAdaptersInfo = one_adapter;
  sys.SHGetSpecialFolderPathA = data_folder;
  sys.GetFileAttributesA = folder_exists;
  sys.GetPrivateProfileStringA = read_code;
  sys.WritePrivateProfileStringA = store_code;
  sys.time64 = clone_clock;
  sys.read_entropy = clone_entropy;
}

struct window {
  const char* name;
  std::int64_t seconds;
};

// The share of trials in which at least two of n clones got one identifier.
double collision_rate(int n, int trials, std::int64_t span, bool entropy, std::uint64_t& random) {
  const std::int64_t start = 1767225600;  // 2026-01-01
  int collided = 0;
  std::unordered_set<std::string> ids;
  for (int t = 0; t < trials; ++t) {
    ids.clear();
    bool same = false;
    for (int c = 0; c < n; ++c) {
      g_clone.first_run =
          start + static_cast<std::int64_t>(splitmix(random) % static_cast<std::uint64_t>(span));
      g_clone.clock_reads = 0;
      g_clone.entropy = splitmix(random);
      g_clone.entropy_works = entropy;
      g_clone.stored.clear();
      // The clone's first run: no host attached.
      same |= !ids.insert(compose_peer_id_without_host(0).c_str()).second;
    }
    collided += same ? 1 : 0;
  }
  return static_cast<double>(collided) / trials;
}

// The chance that two independent codes are the same: the sums of two draws
// of 0 to 32767, reduced modulo 46655.
double code_match_chance() {
  constexpr int draws = 32768, codes = 46655;
  std::vector<double> share(codes, 0.0);
  for (int sum = 0; sum <= 2 * (draws - 1); ++sum) {
    const int ways = sum < draws ? sum + 1 : 2 * draws - 1 - sum;
    share[sum % codes] += static_cast<double>(ways) / draws / draws;
  }
  double same = 0;
  for (const double p : share) same += p * p;
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  double scale = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scale=", 8) == 0 && std::atof(argv[i] + 8) > 0) {
      scale = std::atof(argv[i] + 8);
    } else {
      std::fprintf(stderr, "usage: fleet_simulation [--scale=S]\n");
      return 2;
    }
  }
  use_clone_machine();
  const window windows[] = {
      {"a year", 365 * 86400}, {"an hour", 3600}, {"60 s", 60}, {"the same second", 1}};
  const int sizes[] = {10, 100, 1000};
  const int base_trials[] = {100000, 10000, 1000};
  std::uint64_t random = 15;
  std::printf(
      "Chance that two of N clones (one adapter address, no stored code) share their\n"
      "identifier; trials per cell: ");
  for (int i = 0; i < 3; ++i) {
    std::printf("%s%d at N=%d", i == 0 ? "" : ", ", static_cast<int>(base_trials[i] * scale),
                sizes[i]);
  }
  std::printf(".\n");
  for (const bool entropy : {false, true}) {
    std::printf("\n%s\n\n| first runs spread over | N=10 | N=100 | N=1 000 |\n|---|---|---|---|\n",
                entropy ? "With entropy (now):" : "Clock alone (before):");
    for (const window& w : windows) {
      std::printf("| %s |", w.name);
      for (int i = 0; i < 3; ++i) {
        const int trials = static_cast<int>(base_trials[i] * scale);
        std::printf(" %.3f |",
                    collision_rate(sizes[i], trials > 0 ? trials : 1, w.seconds, entropy, random));
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::printf("\nBirthday bound of the 46 654 codes:");
  for (const int n : sizes) {
    std::printf(" %.3f (N=%d)", 1 - std::exp(-n * (n - 1.0) / (2 * 46654.0)), n);
  }
  // The sum of two draws is not uniform: middle sums are likelier, so two
  // independent codes match a little more often than 1 in 46 654.
  const double same_code = code_match_chance();
  std::printf("\nExpected from the draws (1 in %.0f):", 1 / same_code);
  for (const int n : sizes) {
    std::printf(" %.3f (N=%d)", 1 - std::exp(-n * (n - 1.0) / 2 * same_code), n);
  }
  std::printf("\n");
  platform::restore_syscalls();
  return 0;
}
