#include "identity/profile_text.h"

namespace idmint {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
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

// One line of the text: its content (no line end) and what it holds.
struct line {
  std::size_t begin = 0;  // offset of the content
  std::size_t end = 0;    // offset after the content
  std::size_t next = 0;   // offset after the line end
  line_kind kind = line_kind::other;
  std::string_view name;     // section or key name, trimmed
  std::string_view value;    // entry value, trimmed
  std::size_t value_at = 0;  // offset of the trimmed value
};

line read_line(std::string_view text, std::size_t at) {
  line result;
  result.begin = at;
  const std::size_t newline = text.find('\n', at);
  result.next = newline == std::string_view::npos ? text.size() : newline + 1;
  result.end = newline == std::string_view::npos ? text.size() : newline;
  if (result.end > at && text[result.end - 1] == '\r') --result.end;

  const std::string_view content = text.substr(at, result.end - at);
  const std::string_view body = trim(content);
  if (body.empty() || body.front() == ';') return result;
  if (body.front() == '[') {
    const std::size_t close = body.rfind(']');
    if (close != std::string_view::npos && close > 0) {
      result.kind = line_kind::section;
      result.name = trim(body.substr(1, close - 1));
    }
    return result;
  }
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return result;
  result.kind = line_kind::entry;
  result.name = trim(content.substr(0, equals));
  std::size_t value_at = equals + 1;
  while (value_at < content.size() && is_blank(content[value_at])) ++value_at;
  result.value = trim(content.substr(value_at));
  result.value_at = at + value_at;
  return result;
}

// Walks the lines, tracking whether they lie in a section named `section`.
class line_walker {
 public:
  line_walker(std::string_view text, std::string_view section) : text_(text), section_(section) {}

  bool next(line& out) {
    if (at_ >= text_.size()) return false;
    out = read_line(text_, at_);
    at_ = out.next;
    if (out.kind == line_kind::section) {
      in_section_ = same_name(out.name, section_);
    }
    return true;
  }
  bool in_section() const { return in_section_; }

 private:
  std::string_view text_;
  std::string_view section_;
  std::size_t at_ = 0;
  bool in_section_ = false;
};

bool find_entry(std::string_view text, std::string_view section, std::string_view key,
                line& found) {
  line_walker walker(text, section);
  line current;
  while (walker.next(current)) {
    if (current.kind == line_kind::entry && walker.in_section() && !current.name.empty() &&
        same_name(current.name, key)) {
      found = current;
      return true;
    }
  }
  return false;
}

std::string_view line_end_of(std::string_view text) {
  const std::size_t newline = text.find('\n');
  return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r'
             ? std::string_view("\r\n")
             : std::string_view("\n");
}

bool has_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool profile_lookup(std::string_view text, std::string_view section, std::string_view key,
                    narrow_string& value) {
  line found;
  if (!find_entry(text, trim(section), trim(key), found)) return false;
  value.assign(found.value.data(), found.value.size());
  return true;
}

bool profile_storable(std::string_view section, std::string_view key, std::string_view value) {
  section = trim(section);
  key = trim(key);
  return !section.empty() && !has_line_break(section) &&
         section.find(']') == std::string_view::npos && !key.empty() && !has_line_break(key) &&
         key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';' &&
         !has_line_break(value);
}

narrow_string profile_update(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  section = trim(section);
  key = trim(key);
  value = trim(value);
  narrow_string result(text.data(), text.size());

  line found;
  if (find_entry(text, section, key, found)) {
    if (found.value == value) return result;
    result.replace(found.value_at, found.value.size(), value.data(), value.size());
    return result;
  }

  const std::string_view line_end = line_end_of(text);
  narrow_string entry(key.data(), key.size());
  entry += '=';
  entry.append(value.data(), value.size());
  entry.append(line_end.data(), line_end.size());

  // The entry goes after the section's last line that is not blank.
  line_walker walker(text, section);
  line current;
  bool have_section = false;
  std::size_t insert_at = 0;
  bool insert_needs_break = false;
  while (walker.next(current)) {
    if (current.kind == line_kind::section && walker.in_section() && have_section) break;
    if (!walker.in_section()) {
      if (have_section) break;
      continue;
    }
    if (!have_section || !trim(text.substr(current.begin, current.end - current.begin)).empty()) {
      have_section = true;
      insert_at = current.next;
      insert_needs_break = current.next == current.begin || text[current.next - 1] != '\n';
    }
  }
  if (have_section) {
    if (insert_needs_break) entry.insert(0, line_end.data(), line_end.size());
    result.insert(insert_at, entry);
    return result;
  }

  if (!text.empty() && text.back() != '\n') result.append(line_end.data(), line_end.size());
  result += '[';
  result.append(section.data(), section.size());
  result += ']';
  result.append(line_end.data(), line_end.size());
  result += entry;
  return result;
}

}  // namespace idmint
