// The tool as root and as other accounts, in a data folder made as the
// installation makes it: --forget-code for those it is meant for and no one
// else, --strict's status. Every run has a short time limit of its own.
#include "support/file_bytes.h"
#include "support/second_identity_posix.h"
#include "support/temp_folder.h"
#include "support/other_account_libraries_posix.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace idmint {
namespace {

enum class account { root, users_member, outsider };

// The tool's status and its output, stderr after stdout.
test::child_result run_tool(account who, const std::string& data,
                            const std::vector<std::string>& args) {
  const std::string tool =
      who == account::root ? std::string(IDMINT_TOOL) : test::other_account_program(IDMINT_TOOL);
  std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", tool};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env{"IDMINT_DATA_DIR=" + data, "ASAN_OPTIONS=detect_leaks=0"};
  switch (who) {
    case account::root:
      return test::run_child(argv, env, 20);
    case account::users_member:
      return test::run_as_other_account(argv, env, 20);
    case account::outsider:
      break;
  }
  std::vector<std::string> full{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  full.insert(full.end(), argv.begin(), argv.end());
  env.push_back(test::other_account_library_path());
  return test::run_child(full, env, 20);
}

int status_of(const test::child_result& run) {
  return run.finished && WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

class ToolAccounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::can_switch_account()) GTEST_SKIP() << "needs root and setpriv";
    data = test::install_data_folder(root.text());
    ASSERT_FALSE(data.empty());
    ini = data + "/Persist/pidstore9.ini";
  }
  // A stored code beside an entry of another section, as the first run of
  // a machine leaves it and another program adds to it.
  void store_code() {
    ASSERT_EQ(status_of(run_tool(account::root, data, {})), 0);
    std::string text = test::file_bytes(ini);
    text += "[other]\nproductid=KEEP\n";
    test::write_bytes(ini, text);
  }
  test::temp_folder root{"idmint-tool"};
  std::string data, ini;
};

TEST_F(ToolAccounts, ForgetCodeRemovesOnlyTheEntryForRootAndTheUsersGroup) {
  for (const account who : {account::root, account::users_member}) {
    store_code();
    const std::string before = test::file_bytes(ini);
    const std::size_t at = before.find("productid=");
    ASSERT_NE(at, std::string::npos);
    const std::string code = before.substr(at + 10, 3);

    const test::child_result run = run_tool(who, data, {"--forget-code"});
    EXPECT_EQ(status_of(run), 0) << run.output;
    EXPECT_NE(run.output.find("removed the product code " + code), std::string::npos) << run.output;
    std::string expected = before;
    expected.erase(at, before.find('\n', at) + 1 - at);
    EXPECT_EQ(test::file_bytes(ini), expected);

    const test::child_result again = run_tool(who, data, {"--forget-code"});
    EXPECT_EQ(status_of(again), 0) << again.output;
    EXPECT_NE(again.output.find("no product code is stored"), std::string::npos) << again.output;
    std::filesystem::remove(ini);
  }
}

TEST_F(ToolAccounts, ForgetCodeIsRefusedToOtherAccounts) {
  store_code();
  const std::string before = test::file_bytes(ini);
  const test::child_result run = run_tool(account::outsider, data, {"--forget-code"});
  EXPECT_EQ(status_of(run), 1) << run.output;
  EXPECT_NE(run.output.find("--forget-code refused: only root or a member of the group users"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(test::file_bytes(ini), before);
}

// Whatever this machine's identity is, --strict refuses exactly when a
// strict finding holds, and without it the findings change no status.
TEST_F(ToolAccounts, StrictStatusFollowsTheStrictFindings) {
  for (const account who : {account::root, account::users_member, account::outsider}) {
    const test::child_result json = run_tool(who, data, {"--json"});
    const int plain = status_of(json);
    ASSERT_TRUE(plain == 0 || plain == 3) << json.output;
    ASSERT_NE(json.output.find("\"findings\": ["), std::string::npos) << json.output;
    const bool weak = json.output.find("\"strict\": true") != std::string::npos;
    const test::child_result strict = run_tool(who, data, {"--strict", "--json"});
    EXPECT_EQ(status_of(strict), weak ? 4 : plain) << strict.output;
    if (weak) {
      EXPECT_NE(strict.output.find("idmint: warning: "), std::string::npos) << strict.output;
    }
    // Composed by the module, the same identity is judged the same.
    const test::child_result module = run_tool(who, data, {"--module", "--strict"});
    EXPECT_EQ(status_of(module), status_of(strict)) << module.output;
  }
}

}  // namespace
}  // namespace idmint
