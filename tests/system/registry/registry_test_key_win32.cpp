#include "system/registry/registry_test_key.h"

#include "platform/system_types.h"

#include <atomic>
#include <string>

namespace idmint::test {

struct registry_test_key::platform_state {};

registry_test_key::registry_test_key() {
  static std::atomic<unsigned> serial{0};
  const std::string run = std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount()) + "-" + std::to_string(serial++);
  sub_key_ = narrow_string("Software\\idmint-tests\\") + run.c_str();
}

registry_test_key::~registry_test_key() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    RegDeleteTreeA(root, sub_key_.c_str());
    // Fails, as it should, while another run still has a key below it.
    RegDeleteKeyA(root, "Software\\idmint-tests");
  }
}

}  // namespace idmint::test
