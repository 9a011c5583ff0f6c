#include "system/registry/registry_test_key.h"

namespace idmint::test {

narrow_string registry_test_key::user(const char* rest) const {
  return narrow_string("HKEY_CURRENT_USER\\") + sub_key_ + "\\" + rest;
}

narrow_string registry_test_key::machine(const char* rest) const {
  return narrow_string("HKEY_LOCAL_MACHINE\\") + sub_key_ + "\\" + rest;
}

}  // namespace idmint::test
