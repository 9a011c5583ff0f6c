#include "registration.h"

namespace idmint::cli {

bool print_registration(std::FILE*, std::string& error) {
  error = "--registration: only the Windows module is registered for the COM runtime";
  return false;
}

}  // namespace idmint::cli
