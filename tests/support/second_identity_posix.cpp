#include "support/second_identity_posix.h"

#include "support/other_account_libraries_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace idmint::test {

bool can_switch_account() {
  return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0;
}

child_result run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int seconds) {
  child_result result;
  int pipe_ends[2];
  if (argv.empty() || ::pipe2(pipe_ends, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    for (const auto& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  if (child < 0) {
    ::close(pipe_ends[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ::close(pipe_ends[0]);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  result.finished = true;
  result.status = status;
  return result;
}

child_result run_as_other_account(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env, int seconds) {
  std::vector<std::string> full{"setpriv", "--reuid=65534", "--regid=100", "--clear-groups"};
  full.insert(full.end(), argv.begin(), argv.end());
  std::vector<std::string> settings = env;
  settings.push_back(other_account_library_path());
  return run_child(full, settings, seconds);
}

std::string code_composed_by_child(const std::string& data, bool other_account) {
  const std::vector<std::string> argv{IDMINT_PRODUCT_CODE_PROBE};
  // The leak check cannot stop the world under another account's rights.
  const std::vector<std::string> env{"IDMINT_DATA_DIR=" + data, "ASAN_OPTIONS=detect_leaks=0"};
  const child_result run = other_account ? run_as_other_account(argv, env) : run_child(argv, env);
  if (!run.finished || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) return "";
  return run.output;
}

std::string install_data_folder(const std::string& root) {
  // The entry names the users group, which the tool looks up below the root.
  std::filesystem::create_directories(root + "/etc");
  std::filesystem::copy_file("/etc/group", root + "/etc/group");
  std::filesystem::copy_file("/etc/passwd", root + "/etc/passwd");
  const child_result run =
      run_child({"systemd-tmpfiles", "--create", "--root=" + root, IDMINT_TMPFILES_ENTRY});
  if (!run.finished || run.status != 0) return "";
  return root + "/var/lib/idmint";
}

}  // namespace idmint::test
