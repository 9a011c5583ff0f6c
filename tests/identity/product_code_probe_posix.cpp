// Prints the product code that read_product_code gives in this process, for
// tests that compose under another account or must not block themselves.
#include "identity/product_code.h"

#include <cstdio>

int main() {
  const idmint::narrow_string code = idmint::read_product_code();
  std::fwrite(code.data(), 1, code.size(), stdout);
  return 0;
}
