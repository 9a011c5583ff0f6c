// The host's settings as a profile (INI) file, read with the module's own
// profile text engine, so the simulator reads a settings file exactly as the
// module reads its own:
//
//   [env]
//   product_release_id = 200
//   [filter_peerid]
//   ...
//
// Names match without regard to case, the first section of a name and its
// first entry of a key count, and lines of no form are ignored (see
// identity/profile_text.h).
#pragma once

#include <optional>
#include <string>

namespace idmint::host_sim {

class settings_file {
 public:
  // False with a message naming the file when it cannot be read.
  bool load(const std::string& path, std::string* error);

  // Nothing when the section or key is missing.
  std::optional<std::string> find(const std::string& section, const std::string& key) const;

 private:
  std::string text_;
};

}  // namespace idmint::host_sim
