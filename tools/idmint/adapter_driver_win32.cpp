#include "report.h"

namespace idmint::cli {

// Windows describes an adapter by its product name; the driver is not part
// of the adapter list.
std::string adapter_driver(const std::string&, const std::string&) {
  return std::string();
}

}  // namespace idmint::cli
