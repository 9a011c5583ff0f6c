#include "tool/machine_files.h"

namespace idmint::test {

void read_machine_files_below(const std::string&) {}

}  // namespace idmint::test
