#include "system/folders/lexical_path.h"

#include <string_view>

namespace idmint {
namespace {

std::string_view trimmed(std::string_view name, bool last) {
  if (last) {
    const std::size_t kept = name.find_last_not_of(". ");
    return kept == std::string_view::npos ? std::string_view() : name.substr(0, kept + 1);
  }
  if (name.back() == '.' && name.find_first_not_of('.') != std::string_view::npos) {
    name.remove_suffix(1);
  }
  return name;
}

}  // namespace

narrow_string resolve_dot_segments(const narrow_string& path, char separator, bool whole) {
  if (path.empty()) return path;
  const bool rooted = path.front() == separator;
  module_vector<std::string_view> names;
  std::size_t climbs = 0;  // the ".." a relative path starts with
  const std::string_view text(path.data(), path.size());
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view name = text.substr(start, end - start);
    const bool last = whole && end == text.size();
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name != "..") {
      name = trimmed(name, last);
      if (!name.empty()) names.push_back(name);
    } else if (names.size() > climbs) {
      names.pop_back();
    } else if (!rooted) {
      names.push_back(name);
      ++climbs;
    }
  }
  narrow_string out = rooted ? narrow_string(1, separator) : narrow_string();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) out.push_back(separator);
    out.append(names[i].data(), names[i].size());
  }
  if (out.empty()) out.push_back('.');
  if (path.back() == separator && out.back() != separator) out.push_back(separator);
  return out;
}

}  // namespace idmint
