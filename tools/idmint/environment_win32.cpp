#include "environment.h"

namespace idmint::cli {

const char data_folder_remedy[] =
    "the account must be able to write the shared data folder (CSIDL_COMMON_APPDATA, "
    "%ProgramData%)";

void warn_about_environment(std::FILE*) {}

}  // namespace idmint::cli
