#include "support/wine_check.h"

namespace idmint::test {

bool runs_under_wine() {
  return false;
}

}  // namespace idmint::test
