#include "settings_file.h"

#include "identity/profile_text.h"

#include <fstream>
#include <sstream>

namespace idmint::host_sim {

bool settings_file::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    *error = "cannot read settings file " + path;
    return false;
  }
  text_ = text.str();
  return true;
}

std::optional<std::string> settings_file::find(const std::string& section,
                                               const std::string& key) const {
  std::string_view value;
  if (!profile_lookup(text_, section, key, value)) return std::nullopt;
  return std::string(value);
}

}  // namespace idmint::host_sim
