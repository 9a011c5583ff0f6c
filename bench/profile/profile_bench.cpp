// GetPrivateProfileStringA of [setupparams] productid from a file with 1 to
// 100 000 other lines, the section first or last, against "read_memmem":
// open, fstat, one read into a fresh block and memmem of the same file, the
// least any reader of the file must do.
#include "platform/syscalls.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace idmint::bench {
namespace {

constexpr const char* product_section = "[setupparams]\nproductid=K3X\n";

// `lines` other lines, in sections of up to 50 entries.
std::string profile_text(int lines, bool section_first) {
  std::string others;
  for (int i = 0; i < lines; ++i) {
    if (i % 50 == 0) {
      others += "[section" + std::to_string(i / 50) + "]\n";
    } else {
      others += "key" + std::to_string(i) + "=value " + std::to_string(i * 7) + "\n";
    }
  }
  return section_first ? product_section + others : others + product_section;
}

void read_through_profile_functions(benchmark::State& state, std::string path) {
  char value[2048];
  for (auto _ : state) {
    const DWORD count = platform::syscalls().GetPrivateProfileStringA(
        "setupparams", "productid", "KLM", value, sizeof value, path.c_str());
    if (count != 3 || std::memcmp(value, "K3X", 3) != 0) state.SkipWithError("wrong value");
    benchmark::DoNotOptimize(value);
  }
}

void read_and_memmem(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      state.SkipWithError("cannot open");
      break;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    char* bytes = static_cast<char*>(std::malloc(size));
    const ssize_t got = ::read(fd, bytes, size);
    const void* found = ::memmem(bytes, static_cast<std::size_t>(got), "productid=", 10);
    benchmark::DoNotOptimize(found);
    std::free(bytes);
    ::close(fd);
  }
}

}  // namespace

void register_profile_benchmarks(const std::filesystem::path& folder) {
  for (int lines : {1, 100, 10000, 100000}) {
    for (bool first : {true, false}) {
      const std::string name =
          "ini_" + std::to_string(lines) + "_lines_section_" + (first ? "first" : "last");
      const std::string path = (folder / (name + ".ini")).string();
      std::ofstream(path, std::ios::binary) << profile_text(lines, first);
      benchmark::RegisterBenchmark((name + "/idmint").c_str(), read_through_profile_functions,
                                   path);
      benchmark::RegisterBenchmark((name + "/read_memmem").c_str(), read_and_memmem, path);
    }
  }
}

}  // namespace idmint::bench
