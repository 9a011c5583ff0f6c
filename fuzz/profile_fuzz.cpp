// Input: three lines (section, key, value) and then the profile text. Every
// lookup must work on any text; an update with storable names must read
// back, and every other section's entries must read as before.
#include "identity/profile_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string_view take_line(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Every (section, key) the text names that lies outside `section`, checked
// against both texts.
void check_others(std::string_view before, std::string_view after, std::string_view section) {
  std::string_view rest = before;
  std::string_view current;
  while (!rest.empty()) {
    std::string_view line = trim(take_line(rest));
    if (!line.empty() && line.back() == '\r') line = trim(line.substr(0, line.size() - 1));
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.rfind(']');
      if (close != std::string_view::npos && close > 0) current = trim(line.substr(1, close - 1));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || same_name(current, trim(section))) continue;
    const std::string_view key = trim(line.substr(0, equals));
    idmint::narrow_string was, now;
    const bool found_before = idmint::profile_lookup(before, current, key, was);
    const bool found_after = idmint::profile_lookup(after, current, key, now);
    if (found_before != found_after || was != now) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view section = take_line(input);
  const std::string_view key = take_line(input);
  const std::string_view value = take_line(input);
  const std::string_view text = input;

  idmint::narrow_string found;
  idmint::profile_lookup(text, section, key, found);
  if (!idmint::profile_storable(section, key, value)) return 0;

  const idmint::narrow_string updated = idmint::profile_update(text, section, key, value);
  idmint::narrow_string read_back;
  if (!idmint::profile_lookup(updated, section, key, read_back)) std::abort();
  if (std::string_view(read_back.data(), read_back.size()) != trim(value)) std::abort();
  check_others(text, updated, section);
  return 0;
}
