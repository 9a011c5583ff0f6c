// idmint --forget-code: prepares an image by removing the stored product
// code, so every machine made from it draws its own on its first run.
#pragma once

#include <string>

namespace idmint::cli {

// Whether this process may remove the code: root or a member of the group
// "users" on POSIX (the accounts the data folder is open to), an
// administrator on Windows. When not, `why` says who may.
bool may_forget_code(std::string& why);

enum class forget_result { removed, nothing_stored, refused, failed };

struct forget_outcome {
  forget_result result = forget_result::failed;
  std::string file;     // the INI file, when there is one
  std::string code;     // the code removed
  std::string message;  // one line for the operator
};

forget_outcome forget_code();

}  // namespace idmint::cli
