// A whole run of the idmint tool against a data folder whose INI file is
// 1.8 MB, the [setupparams] section at its end, beside the same run against
// an INI file that holds only that section: what a large file adds to a run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace idmint::bench {
namespace {

constexpr const char* product_section = "[setupparams]\nproductid=K3X\n";
constexpr std::size_t large_size = 1800 * 1000;

// Other sections of 50 entries each until the text reaches `size`.
std::string other_sections(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    if (i % 50 == 0) {
      text += "[section" + std::to_string(i / 50) + "]\n";
    } else {
      text += "key" + std::to_string(i) + "=value " + std::to_string(i * 7) + "\n";
    }
  }
  return text;
}

std::filesystem::path data_folder(const std::filesystem::path& root, const char* name,
                                  const std::string& ini) {
  const std::filesystem::path folder = root / name;
  std::filesystem::create_directories(folder / "Persist");
  std::ofstream(folder / "Persist" / "pidstore9.ini", std::ios::binary) << ini;
  return folder;
}

std::string tool_path() {
  char self[PATH_MAX] = {};
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "idmint";
  return (std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).parent_path() /
          "idmint")
      .string();
}

// One run of the tool with IDMINT_DATA_DIR set to data; false when it did
// not start or did not end with status 0.
bool run_tool(const std::string& tool, const std::string& data) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("IDMINT_DATA_DIR=", 0) != 0) variables.emplace_back(*entry);
  }
  variables.push_back("IDMINT_DATA_DIR=" + data);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(tool.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = ::posix_spawn(&child, tool.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_tool_run(benchmark::State& state, std::string tool, std::string data) {
  for (auto _ : state) {
    if (!run_tool(tool, data)) {
      state.SkipWithError("idmint did not run to status 0");
      break;
    }
  }
}

}  // namespace

void register_tool_run_benchmarks(const std::filesystem::path& root) {
  const std::string tool = tool_path();
  const std::string large =
      data_folder(root, "large-ini", other_sections(large_size) + product_section).string();
  const std::string small = data_folder(root, "small-ini", product_section).string();
  // Interleaved repetitions: a process start varies more than one file read.
  benchmark::RegisterBenchmark("idmint_run_1_8MB_ini/small_ini", BM_tool_run, tool, small)
      ->Repetitions(9)
      ->MinTime(0.3)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("idmint_run_1_8MB_ini/idmint", BM_tool_run, tool, large)
      ->Repetitions(9)
      ->MinTime(0.3)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace idmint::bench
