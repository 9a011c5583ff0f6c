#include "via_module.h"

#include <windows.h>

namespace idmint::cli {

std::string default_module_path(const char* program_path) {
  // The DLLs lie beside the programs, in the build tree and once installed.
  const std::string program(program_path != nullptr ? program_path : "");
  const std::size_t cut = program.find_last_of("/\\");
  const char name[] = "idmint.dll";
  return cut == std::string::npos ? std::string(name) : program.substr(0, cut + 1) + name;
}

std::string module_load_error(const std::string& path) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module != nullptr) {
    FreeLibrary(module);
    return std::string();
  }
  const DWORD error = GetLastError();
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return "error " + std::to_string(error) + (message.empty() ? "" : ": " + message);
}

}  // namespace idmint::cli
