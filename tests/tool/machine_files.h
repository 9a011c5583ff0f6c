// Where the signs of a cloned machine are read: a tree of the test's own.
// Windows keeps no such signs; there the calls change nothing.
#pragma once

#include <string>

namespace idmint::test {

// Points the reads below `root` ("" for the machine's own files).
void read_machine_files_below(const std::string& root);

}  // namespace idmint::test
