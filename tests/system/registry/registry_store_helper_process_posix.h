// Other processes for the registry store tests: registry_store_helper run as
// this account or as the second one, with pipes to its input and output.
#pragma once

#include "platform/system_types.h"
#include "support/other_account_libraries_posix.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace idmint::test {

// A child process running registry_store_helper, optionally as the
// unprivileged account 65534 in the users group, with pipes to its standard input and output.
class helper_process {
 public:
  helper_process(const std::vector<std::string>& args, bool as_nobody) {
    std::vector<std::string> command;
    if (as_nobody) {
      command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=100", "--clear-groups"};
    }
    command.push_back(REGISTRY_STORE_HELPER);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** setting = environ; *setting != nullptr; ++setting) env.push_back(*setting);
    std::string libraries;
    if (as_nobody) {
      libraries = test::other_account_library_path();
      env.push_back(libraries.data());
    }
    env.push_back(nullptr);

    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~helper_process() { finish(); }
  helper_process(const helper_process&) = delete;
  helper_process& operator=(const helper_process&) = delete;

  bool started() const { return pid_ > 0; }
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }

  // The next line of its output, without the line end.
  std::string line() {
    std::string text;
    char c;
    while (::read(output_, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }

  // Closes its input, collects the rest of its output and its exit code.
  int finish() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (output_ >= 0) {
      char chunk[256];
      ssize_t got;
      while ((got = ::read(output_, chunk, sizeof chunk)) > 0) rest_.append(chunk, got);
      ::close(output_);
      output_ = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
    }
    return exit_code_;
  }
  const std::string& rest() const { return rest_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int exit_code_ = -1;
  std::string rest_;
};

inline std::string run_helper(const std::vector<std::string>& args, bool as_nobody = false) {
  helper_process helper(args, as_nobody);
  if (!helper.started()) return "<not started>";
  const int code = helper.finish();
  return helper.rest() + (code == 0 ? "" : "exit=" + std::to_string(code) + "\n");
}

inline std::string status_line(DWORD status) {
  return "status=" + std::to_string(status) + "\n";
}

}  // namespace idmint::test
