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

long resolve_dot_segments(std::string_view path, char separator, bool whole, char* out,
                          std::size_t capacity) {
  std::size_t length = 0;
  const auto append = [&](std::string_view piece) {
    if (length + piece.size() >= capacity) return false;
    for (const char c : piece) out[length++] = c;
    return true;
  };
  if (capacity == 0) return -1;
  if (path.empty()) {
    out[0] = '\0';
    return 0;
  }
  const bool rooted = path.front() == separator;
  const std::size_t base = rooted ? 1 : 0;
  if (rooted && !append(std::string_view(&separator, 1))) return -1;
  std::size_t names = 0;
  std::size_t climbs = 0;  // the ".." a relative path starts with
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(separator, start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    const bool last = whole && end == path.size();
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name != "..") {
      name = trimmed(name, last);
      if (name.empty()) continue;
      if (names != 0 && !append(std::string_view(&separator, 1))) return -1;
      if (!append(name)) return -1;
      ++names;
    } else if (names > climbs) {
      // Back to the separator before the last name, or to the root.
      while (length > base && out[length - 1] != separator) --length;
      if (length > base) --length;
      --names;
    } else if (!rooted) {
      if (names != 0 && !append(std::string_view(&separator, 1))) return -1;
      if (!append(name)) return -1;
      ++names;
      ++climbs;
    }
  }
  if (length == 0 && !append(".")) return -1;
  if (path.back() == separator && out[length - 1] != separator &&
      !append(std::string_view(&separator, 1))) {
    return -1;
  }
  out[length] = '\0';
  return static_cast<long>(length);
}

narrow_string resolve_dot_segments(const narrow_string& path, char separator, bool whole) {
  narrow_string out(path.size() + 3, '\0');
  const long length = resolve_dot_segments(std::string_view(path.data(), path.size()), separator,
                                           whole, out.data(), out.size());
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace idmint
