#include "tool/machine_files.h"

#include "platform/syscalls.h"

namespace idmint::test {
namespace {

std::string& root_text() {
  static std::string text;
  return text;
}

const char* test_root() {
  return root_text().c_str();
}

}  // namespace

void read_machine_files_below(const std::string& root) {
  root_text() = root;
  platform::syscalls().system_files_root = test_root;
}

}  // namespace idmint::test
