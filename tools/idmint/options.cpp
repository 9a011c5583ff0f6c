#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace idmint::cli {

const char usage_text[] =
    "usage: idmint [--release N] [--explain] [--module [PATH]] [--system]\n"
    "\n"
    "Prints this machine's 16-character peer identifier.\n"
    "\n"
    "  --release N     release number of the product (0 to 4294967295; default 0)\n"
    "  --explain       show each adapter with its verdict, where the identity bytes\n"
    "                  came from, the INI file and the product code, and the release\n"
    "                  character\n"
    "  --module [PATH] compose through the CCtPeerId object of the idmint module\n"
    "                  (default: the module beside this program)\n"
    "  --system        show what the system queries report on this machine, one a\n"
    "                  line, instead of the identifier\n"
    "  --help          show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when the module cannot be used, 2 for bad arguments.\n";

namespace {

bool parse_release(const char* text, std::uint32_t& value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull) return false;
  value = static_cast<std::uint32_t>(parsed);
  return true;
}

}  // namespace

parse_result parse_options(int argc, const char* const* argv) {
  parse_result result;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      result.values.help = true;
    } else if (std::strcmp(arg, "--explain") == 0) {
      result.values.explain = true;
    } else if (std::strcmp(arg, "--release") == 0) {
      if (i + 1 >= argc) {
        result.error = "--release needs a number";
        return result;
      }
      if (!parse_release(argv[++i], result.values.release)) {
        result.error = std::string("--release: not a number from 0 to 4294967295: ") + argv[i];
        return result;
      }
    } else if (std::strcmp(arg, "--system") == 0) {
      result.values.system = true;
    } else if (std::strcmp(arg, "--module") == 0) {
      result.values.via_module = true;
      if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
        result.values.module_path = argv[++i];
      }
    } else {
      result.error = std::string("unknown argument: ") + arg;
      return result;
    }
  }
  if (result.values.explain && result.values.via_module) {
    result.error = "--explain shows this process's composition; it does not go with --module";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace idmint::cli
