// Counts grant_users_access attempts without touching a real access list:
// while a grant_counter lives, each attempt fails at its first system call,
// the group lookup, and is counted.
#pragma once

namespace idmint::test {

class grant_counter {
 public:
  grant_counter();
  ~grant_counter();
  grant_counter(const grant_counter&) = delete;
  grant_counter& operator=(const grant_counter&) = delete;
  int count() const;
};

}  // namespace idmint::test
