#include "identity/profile_text.h"

#include <cstring>

namespace idmint {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_value_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}

bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view trim_value(std::string_view text) {
  while (!text.empty() && is_value_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_value_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

enum class line_kind { other, section, entry };

// One line of the text: where it lies and what it holds.
struct line {
  std::size_t begin = 0;  // offset of the content
  std::size_t end = 0;    // offset after the content
  std::size_t next = 0;   // offset after the line end
  line_kind kind = line_kind::other;
  std::string_view name;     // section or key name, trimmed
  std::string_view raw;      // entry value, trimmed, quotes kept
  std::size_t value_at = 0;  // offset of `raw`
};

std::size_t line_end_at(std::string_view text, std::size_t at) {
  while (at < text.size() && !is_line_end(text[at])) ++at;
  return at;
}

std::size_t after_line_end(std::string_view text, std::size_t end) {
  if (end >= text.size()) return end;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

// The section name of a header whose "[" is at `open`, ending at `end`.
std::string_view header_name(std::string_view text, std::size_t open, std::size_t end) {
  const std::string_view rest = text.substr(open + 1, end - open - 1);
  return trim_blanks(rest.substr(0, rest.find(']')));
}

line read_line(std::string_view text, std::size_t at) {
  line result;
  result.begin = at;
  result.end = line_end_at(text, at);
  result.next = after_line_end(text, result.end);

  std::size_t body = at;
  while (body < result.end && is_blank(text[body])) ++body;
  if (body == result.end || text[body] == ';') return result;
  if (text[body] == '[') {
    result.kind = line_kind::section;
    result.name = header_name(text, body, result.end);
    return result;
  }
  const std::string_view content = text.substr(body, result.end - body);
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return result;
  result.kind = line_kind::entry;
  result.name = trim_blanks(content.substr(0, equals));
  const std::string_view after = content.substr(equals + 1);
  result.raw = trim_value(after);
  result.value_at = body + equals + 1 + static_cast<std::size_t>(result.raw.data() - after.data());
  return result;
}

// Whether the "[" at `at` is the first non-blank byte of its line.
bool starts_line(std::string_view text, std::size_t at) {
  while (at > 0 && is_blank(text[at - 1])) --at;
  return at == 0 || is_line_end(text[at - 1]);
}

// The offset of the line after the first header named `section`, or npos.
// Jumps from "[" to "[", so lines outside the section cost a memchr.
std::size_t first_section_body(std::string_view text, std::string_view section) {
  std::size_t at = 0;
  while (at < text.size()) {
    const void* found = std::memchr(text.data() + at, '[', text.size() - at);
    if (found == nullptr) return std::string_view::npos;
    const std::size_t open =
        static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (starts_line(text, open)) {
      const std::size_t end = line_end_at(text, open);
      if (same_name(header_name(text, open, end), section)) return after_line_end(text, end);
      at = end;
    } else {
      at = open + 1;
    }
  }
  return std::string_view::npos;
}

// The first entry of `key` in the first section named `section`.
bool find_entry(std::string_view text, std::string_view section, std::string_view key,
                line& found) {
  if (key.empty()) return false;
  std::size_t at = first_section_body(text, section);
  if (at == std::string_view::npos) return false;
  while (at < text.size()) {
    const line current = read_line(text, at);
    if (current.kind == line_kind::section) return false;
    if (current.kind == line_kind::entry && same_name(current.name, key)) {
      found = current;
      return true;
    }
    at = current.next;
  }
  return false;
}

std::string_view first_line_end(std::string_view text) {
  const std::size_t end = line_end_at(text, 0);
  if (end == text.size()) return "\n";
  return text.substr(end, after_line_end(text, end) - end);
}

bool has_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Where an entry added to the first section named `section` goes, and
// whether a line end must come before it; false when there is no such
// section.
bool insertion_point(std::string_view text, std::string_view section, std::size_t& at,
                     bool& needs_break) {
  std::size_t next = first_section_body(text, section);
  if (next == std::string_view::npos) return false;
  // The header line itself is the last non-blank line so far.
  at = next;
  needs_break = next == text.size() && (next == 0 || !is_line_end(text[next - 1]));
  while (next < text.size()) {
    const line current = read_line(text, next);
    if (current.kind == line_kind::section) break;
    if (!trim_blanks(text.substr(current.begin, current.end - current.begin)).empty()) {
      at = current.next;
      needs_break = current.next == current.end;
    }
    next = current.next;
  }
  return true;
}

}  // namespace

bool profile_lookup(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view& value) {
  line found;
  if (!find_entry(text, trim_spaces(section), trim_blanks(key), found)) return false;
  value = unquoted(found.raw);
  return true;
}

bool profile_lookup_piece(std::string_view piece, std::string_view section, std::string_view key,
                          profile_piece_state& state, std::string_view& value) {
  key = trim_blanks(key);
  if (key.empty()) state = profile_piece_state::done;
  if (state == profile_piece_state::done) return false;
  std::size_t at = 0;
  if (state == profile_piece_state::looking_for_section) {
    at = first_section_body(piece, trim_spaces(section));
    if (at == std::string_view::npos) return false;
    state = profile_piece_state::in_section;
  }
  while (at < piece.size()) {
    const line current = read_line(piece, at);
    if (current.kind == line_kind::section) break;
    if (current.kind == line_kind::entry && same_name(current.name, key)) {
      value = unquoted(current.raw);
      state = profile_piece_state::done;
      return true;
    }
    at = current.next;
  }
  if (at < piece.size()) state = profile_piece_state::done;
  return false;
}

bool profile_storable(std::string_view section, std::string_view key, std::string_view value) {
  section = trim_spaces(section);
  key = trim_blanks(key);
  return !section.empty() && !has_line_break(section) &&
         section.find(']') == std::string_view::npos && section.front() != '\t' &&
         section.back() != '\t' && !key.empty() && !has_line_break(key) &&
         key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';' &&
         !has_line_break(value);
}

narrow_string profile_update(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  section = trim_spaces(section);
  key = trim_blanks(key);
  narrow_string result(text.data(), text.size());

  line found;
  if (find_entry(text, section, key, found)) {
    if (found.raw != value)
      result.replace(found.value_at, found.raw.size(), value.data(), value.size());
    return result;
  }

  const std::string_view line_end = first_line_end(text);
  std::size_t insert_at = 0;
  bool needs_break = false;
  const bool in_section = insertion_point(text, section, insert_at, needs_break);

  narrow_string entry;
  if (in_section && needs_break) entry.append(line_end.data(), line_end.size());
  entry.append(key.data(), key.size());
  entry += '=';
  entry.append(value.data(), value.size());
  entry.append(line_end.data(), line_end.size());
  if (in_section) {
    result.insert(insert_at, entry);
    return result;
  }

  if (!text.empty() && !is_line_end(text.back())) result.append(line_end.data(), line_end.size());
  result += '[';
  result.append(section.data(), section.size());
  result += ']';
  result.append(line_end.data(), line_end.size());
  result += entry;
  return result;
}

narrow_string profile_remove(std::string_view text, std::string_view section,
                             std::string_view key) {
  narrow_string result(text.data(), text.size());
  line found;
  if (find_entry(text, trim_spaces(section), trim_blanks(key), found)) {
    result.erase(found.begin, found.next - found.begin);
  }
  return result;
}

}  // namespace idmint
