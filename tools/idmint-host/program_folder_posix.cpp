#include "program_folder.h"

#include <unistd.h>

#include <climits>

namespace idmint::host_sim {

const char module_file_name[] = "libidmint.so";

std::string program_folder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.find_last_of('/') + 1);
}

}  // namespace idmint::host_sim
