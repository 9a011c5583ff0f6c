// Keys of the tests' own in the real registry, removed with everything below
// them when the test ends: one under HKEY_CURRENT_USER and one under
// HKEY_LOCAL_MACHINE. On Windows they are Software\idmint-tests\<run> of
// each root; natively both stores live in a fresh temporary folder
// (IDMINT_USER_REGISTRY, IDMINT_MACHINE_REGISTRY) for the test's life.
#pragma once

#include "runtime/allocation.h"

#include <memory>

namespace idmint::test {

class registry_test_key {
 public:
  registry_test_key();
  ~registry_test_key();
  registry_test_key(const registry_test_key&) = delete;
  registry_test_key& operator=(const registry_test_key&) = delete;

  // "HKEY_CURRENT_USER\Software\idmint-tests\<run>\<rest>".
  narrow_string user(const char* rest) const;
  // The same key path below HKEY_LOCAL_MACHINE.
  narrow_string machine(const char* rest) const;
  // The part after the root: "Software\idmint-tests\<run>".
  const narrow_string& sub_key() const { return sub_key_; }

  struct platform_state;

 private:
  narrow_string sub_key_;
  std::unique_ptr<platform_state> state_;
};

}  // namespace idmint::test
