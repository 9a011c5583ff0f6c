#include "environment.h"

#include <cstdlib>

namespace idmint::cli {

const char data_folder_remedy[] =
    "the account must be able to write the data folder: /var/lib/idmint is the group "
    "users' (join it: usermod -aG users <account>, then log in again), or set "
    "IDMINT_DATA_DIR to an absolute path of a folder of its own";

// The module ignores a relative folder so that the identity never depends on
// the working folder; silently, which this makes visible.
void warn_about_environment(std::FILE* err) {
  const char* folder = std::getenv("IDMINT_DATA_DIR");
  if (folder != nullptr && folder[0] != '/') {
    std::fprintf(err,
                 "idmint: warning: IDMINT_DATA_DIR=%s is ignored: only an absolute path is "
                 "used\n",
                 folder);
  }
}

}  // namespace idmint::cli
