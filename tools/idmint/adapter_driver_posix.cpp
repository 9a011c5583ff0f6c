#include "report.h"

namespace idmint::cli {

std::string adapter_driver(const std::string& ifname, const std::string& description) {
  const std::string opening = ifname + " (";
  if (ifname.empty() || description.size() <= opening.size() + 1 ||
      description.compare(0, opening.size(), opening) != 0 || description.back() != ')') {
    return std::string();
  }
  return description.substr(opening.size(), description.size() - opening.size() - 1);
}

}  // namespace idmint::cli
