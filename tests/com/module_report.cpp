#include "com/module_report.h"

namespace idmint::test {

std::string module_report_pattern(const std::string& tail) {
  std::string escaped;
  for (char c : tail) {
    if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return std::string(module_report_prefix) + ".*" + escaped;
}

}  // namespace idmint::test
