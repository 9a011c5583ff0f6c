#include "registration.h"

#include "registration_template.h"

#include <windows.h>

namespace idmint::cli {

bool print_registration(std::FILE* out, std::string& error) {
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length >= sizeof program) {
    error = "--registration: the program's own path is not known";
    return false;
  }
  std::string module(program, length);
  module.erase(module.find_last_of('\\') + 1);
  module += "idmint.dll";
  const DWORD attributes = GetFileAttributesA(module.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "--registration: no idmint.dll beside this program (" + module + ")";
    return false;
  }
  // A .reg file's strings double their backslashes.
  std::string escaped;
  for (const char c : module) {
    escaped += c;
    if (c == '\\') escaped += '\\';
  }
  std::string text(registration_template);
  const std::string mark = "@reg_module_path@";
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + escaped.size())) {
    text.replace(at, mark.size(), escaped);
  }
  std::fputs(text.c_str(), out);
  return true;
}

}  // namespace idmint::cli
