// The queries keep no shared state: many threads at once see what one sees.
#include "system/info/system_info.h"

#include "com/module_file.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace idmint {
namespace {

std::string all_answers(const std::string& module_path) {
  std::string text = can_lock_service_database() ? "lock;" : "no lock;";
  user_info user{};
  if (read_user_name(user)) text += user.user_name.c_str();
  os_info os{};
  if (read_os_version(os)) text += os.version_code.c_str();
  memory_info memory{};
  read_memory_size(memory);
  text += memory.text.c_str();
  environment_info environment{};
  read_environment_info(environment);
  text += std::to_string(environment.network_kind) + environment.language.c_str() +
          environment.screen.c_str();
  text += file_version_text(module_path.c_str()).c_str();
  return text;
}

TEST(SystemQueriesThreads, ManyThreadsAtOnceAgreeWithOne) {
  const std::string module_path = test::file_beside_program(IDMINT_MODULE_FILE);
  const std::string expected = all_answers(module_path);
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (std::string& answer : seen) {
    threads.emplace_back([&answer, &module_path] {
      for (int round = 0; round < 20; ++round) answer = all_answers(module_path);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& answer : seen) EXPECT_EQ(answer, expected);
}

}  // namespace
}  // namespace idmint
