#include "settings_file.h"

#include <fstream>
#include <sstream>

namespace idmint::host_sim {
namespace {

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::string::size_type first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool settings_file::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read settings file " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!parse(text.str(), error)) {
    *error = path + ":" + *error;
    return false;
  }
  return true;
}

bool settings_file::parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  std::string section;
  bool in_section = false;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string entry = trimmed(line);
    if (entry.empty() || entry[0] == ';' || entry[0] == '#') continue;
    if (entry[0] == '[') {
      if (entry.back() != ']' || entry.size() < 3) {
        *error = std::to_string(number) + ": malformed section header";
        return false;
      }
      section = trimmed(entry.substr(1, entry.size() - 2));
      in_section = true;
      continue;
    }
    const std::string::size_type equals = entry.find('=');
    if (equals == std::string::npos || !in_section) {
      *error = std::to_string(number) +
               (in_section ? ": expected key = value" : ": key outside a section");
      return false;
    }
    const std::string key = trimmed(entry.substr(0, equals));
    if (key.empty()) {
      *error = std::to_string(number) + ": empty key";
      return false;
    }
    sections_[section][key] = trimmed(entry.substr(equals + 1));
  }
  return true;
}

const std::string* settings_file::find(const std::string& section, const std::string& key) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return nullptr;
  const auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : &k->second;
}

}  // namespace idmint::host_sim
