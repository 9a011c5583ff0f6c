// Input: three lines (section, key, value) and then the profile text.
//
// The module's reader and writer are judged by a reference of the Windows
// reading rules written here on its own, line by line: every lookup must
// give the reference's answer, on the text and on the updated text; an update
// with storable names must read back as the reference reads the value as
// written; a deletion must leave the key reading as the reference's next
// entry of it; and every other entry the text names must read as before.
#include "identity/profile_text.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string_view strip(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool equal_names(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A value as the reader gives it: blanks and vertical tabs around it go, then
// one pair of matching quotes.
std::string_view read_value(std::string_view raw) {
  std::string_view value = strip(raw, " \t\v");
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

struct reference_line {
  enum { other, section, entry } kind = other;
  std::string_view name;
  std::string_view value;
};

std::vector<reference_line> reference_lines(std::string_view text) {
  std::vector<reference_line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view content = text.substr(at, end - at);
    at = end;
    if (at < text.size()) at += text.substr(at, 2) == "\r\n" ? 2 : 1;

    reference_line line;
    const std::string_view body = strip(content, " \t");
    if (body.empty() || body[0] == ';') {
    } else if (body[0] == '[') {
      line.kind = reference_line::section;
      const std::string_view inside = body.substr(1);
      line.name = strip(inside.substr(0, inside.find(']')), " \t");
    } else if (body.find('=') != std::string_view::npos) {
      line.kind = reference_line::entry;
      line.name = strip(body.substr(0, body.find('=')), " \t");
      line.value = read_value(content.substr(content.find('=') + 1));
    }
    lines.push_back(line);
  }
  return lines;
}

// The first section of the name, its first entry of the key.
std::optional<std::string_view> reference_lookup(const std::vector<reference_line>& lines,
                                                 std::string_view section, std::string_view key) {
  section = strip(section, " ");
  key = strip(key, " \t");
  if (key.empty()) return std::nullopt;
  bool inside = false;
  for (const auto& line : lines) {
    if (line.kind == reference_line::section) {
      if (inside) return std::nullopt;
      inside = equal_names(line.name, section);
    } else if (inside && line.kind == reference_line::entry && equal_names(line.name, key)) {
      return line.value;
    }
  }
  return std::nullopt;
}

// What a lookup finds once the entry it found is deleted: the next entry of
// the key in that same section.
std::optional<std::string_view> reference_next(const std::vector<reference_line>& lines,
                                               std::string_view section, std::string_view key) {
  section = strip(section, " ");
  key = strip(key, " \t");
  if (key.empty()) return std::nullopt;
  bool inside = false, first_gone = false;
  for (const auto& line : lines) {
    if (line.kind == reference_line::section) {
      if (inside) return std::nullopt;
      inside = equal_names(line.name, section);
    } else if (inside && line.kind == reference_line::entry && equal_names(line.name, key)) {
      if (first_gone) return line.value;
      first_gone = true;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> module_lookup(std::string_view text, std::string_view section,
                                              std::string_view key) {
  std::string_view value;
  if (!idmint::profile_lookup(text, section, key, value)) return std::nullopt;
  return value;
}

void expect(bool holds) {
  if (!holds) std::abort();
}

std::string_view take_line(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view section = take_line(input);
  const std::string_view key = take_line(input);
  const std::string_view value = take_line(input);
  const std::string_view text = input;

  const std::vector<reference_line> before = reference_lines(text);
  expect(module_lookup(text, section, key) == reference_lookup(before, section, key));

  // A deletion takes the entry found, so the next one of the key reads.
  const idmint::narrow_string kept = idmint::profile_remove(text, section, key);
  const std::string_view removed(kept.data(), kept.size());
  expect(module_lookup(removed, section, key) == reference_next(before, section, key));
  expect(reference_lookup(reference_lines(removed), section, key) ==
         reference_next(before, section, key));

  const bool storable = idmint::profile_storable(section, key, value);
  const idmint::narrow_string written =
      storable ? idmint::profile_update(text, section, key, value) : idmint::narrow_string();
  const std::string_view updated(written.data(), written.size());
  const std::vector<reference_line> after = reference_lines(updated);
  if (storable) {
    expect(reference_lookup(after, section, key) == read_value(value));
    expect(module_lookup(updated, section, key) == read_value(value));
  }

  // Every entry named in the text, in the section it lies in.
  std::string_view current;
  bool in_any = false;
  for (const auto& line : before) {
    if (line.kind == reference_line::section) {
      current = line.name;
      in_any = true;
      continue;
    }
    if (line.kind != reference_line::entry || !in_any) continue;
    if (equal_names(current, strip(section, " ")) && equal_names(line.name, strip(key, " \t"))) {
      continue;
    }
    const auto was = reference_lookup(before, current, line.name);
    expect(module_lookup(removed, current, line.name) == was);
    if (!storable) continue;
    expect(reference_lookup(after, current, line.name) == was);
    expect(module_lookup(updated, current, line.name) == was);
  }
  return 0;
}
