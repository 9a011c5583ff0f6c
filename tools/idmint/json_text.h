// The pieces of the tool's JSON output (--json): strings that stay valid UTF-8
// whatever bytes they carry, optional values, members one a line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace idmint::cli {

// A JSON string; bytes outside printable ASCII are written as \u00XX.
void put_json_string(const std::string& text, std::FILE* out);
// null for an empty text.
void put_json_optional(const std::string& text, std::FILE* out);
// A list of strings on one line; [] when empty.
void put_json_strings(const std::vector<std::string>& texts, std::FILE* out);
// The opening brace and the first member's name; then each further member.
void put_json_first_key(const char* key, std::FILE* out);
void put_json_key(const char* key, std::FILE* out);
// A further member holding a string, or a string that is null when empty.
void put_json_text(const char* key, const std::string& text, std::FILE* out);
void put_json_maybe(const char* key, const std::string& text, std::FILE* out);
void put_json_end(std::FILE* out);

}  // namespace idmint::cli
