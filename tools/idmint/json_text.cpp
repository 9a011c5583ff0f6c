#include "json_text.h"

namespace idmint::cli {

void put_json_string(const std::string& text, std::FILE* out) {
  std::fputc('"', out);
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      std::fputc('\\', out);
      std::fputc(c, out);
    } else if (c < 0x20 || c >= 0x7F) {
      std::fprintf(out, "\\u%04X", c);
    } else {
      std::fputc(c, out);
    }
  }
  std::fputc('"', out);
}

void put_json_optional(const std::string& text, std::FILE* out) {
  if (text.empty()) {
    std::fputs("null", out);
  } else {
    put_json_string(text, out);
  }
}

void put_json_strings(const std::vector<std::string>& texts, std::FILE* out) {
  std::fputc('[', out);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) std::fputs(", ", out);
    put_json_string(texts[i], out);
  }
  std::fputc(']', out);
}

void put_json_first_key(const char* key, std::FILE* out) {
  std::fprintf(out, "{\n  \"%s\": ", key);
}

void put_json_key(const char* key, std::FILE* out) {
  std::fprintf(out, ",\n  \"%s\": ", key);
}

void put_json_text(const char* key, const std::string& text, std::FILE* out) {
  put_json_key(key, out);
  put_json_string(text, out);
}

void put_json_maybe(const char* key, const std::string& text, std::FILE* out) {
  put_json_key(key, out);
  put_json_optional(text, out);
}

void put_json_end(std::FILE* out) {
  std::fputs("\n}\n", out);
}

}  // namespace idmint::cli
