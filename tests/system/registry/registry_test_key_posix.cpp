#include "system/registry/registry_test_key.h"

#include "support/temp_folder.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace idmint::test {
namespace {

// An environment variable set for a scope and put back afterwards.
class scoped_variable {
 public:
  scoped_variable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~scoped_variable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  scoped_variable(const scoped_variable&) = delete;
  scoped_variable& operator=(const scoped_variable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

struct registry_test_key::platform_state {
  temp_folder folder{"idmint-registry"};
  scoped_variable user{"IDMINT_USER_REGISTRY", folder.text() + "/user/registry.sqlite3"};
  scoped_variable machine{"IDMINT_MACHINE_REGISTRY", folder.text() + "/machine/machine.sqlite3"};
};

registry_test_key::registry_test_key()
    : sub_key_("Software\\idmint-tests\\run"), state_(std::make_unique<platform_state>()) {}

registry_test_key::~registry_test_key() = default;

}  // namespace idmint::test
