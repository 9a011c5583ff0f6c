// Child processes for the tests of folders that several accounts share: a
// command run as this account, or as a second one (uid 65534, the users
// group 100 and no other group, through setpriv), each stopped when it does
// not end in time, so a call that blocks fails its test instead of hanging.
#pragma once

#include <string>
#include <vector>

namespace idmint::test {

struct child_result {
  bool finished = false;  // false: killed after the time ran out
  int status = -1;        // the exit status when it finished
  std::string output;     // its standard output
};

// Whether this process can start commands as the second account.
bool can_switch_account();

// Runs `argv` with `env` ("NAME=value") added to this process's environment.
child_result run_child(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env = {}, int seconds = 20);
child_result run_as_other_account(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env = {}, int seconds = 20);

// The product code that read_product_code gives in a child process as the
// given account, with IDMINT_DATA_DIR set to `data`; "" when it failed.
std::string code_composed_by_child(const std::string& data, bool other_account);

// Makes the machine's data folder below `root` as installation makes it
// (systemd-tmpfiles with the tree's entry) and returns its path.
std::string install_data_folder(const std::string& root);

}  // namespace idmint::test
