#include "via_module.h"

const char idmint::cli::module_file_name[] = "libidmint.so";
