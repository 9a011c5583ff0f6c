// The host's settings as a small INI-like text file:
//
//   [env]
//   product_release_id = 200
//   [filter_peerid]
//   ...
//
// Blank lines and lines starting with ';' or '#' are ignored; names and
// values are trimmed. A later key of the same name replaces an earlier one.
#pragma once

#include <map>
#include <string>

namespace idmint::host_sim {

class settings_file {
 public:
  // False with a message naming the file and line on a malformed line or
  // an unreadable file.
  bool load(const std::string& path, std::string* error);
  bool parse(const std::string& text, std::string* error);

  // Null when the section or key is missing.
  const std::string* find(const std::string& section, const std::string& key) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace idmint::host_sim
