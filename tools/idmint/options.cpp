#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

namespace idmint::cli {

const char usage_text[] =
    "usage: idmint [--release=N] [--explain] [--json] [--strict] [--module[=PATH]]\n"
    "       idmint --system [--json]\n"
    "       idmint --forget-code | --registration | --help | --version\n"
    "\n"
    "Prints this machine's 16-character peer identifier.\n"
    "\n"
    "  --release=N     release number of the product (0 to 4294967295; default 0)\n"
    "  --explain       show each adapter with its verdict, where the identity bytes\n"
    "                  came from, the INI file and what became of the product code,\n"
    "                  and the release character\n"
    "  --json          the identifier and its parts as one JSON object\n"
    "  --strict        exit with status 4 when the identity is weak: an address that\n"
    "                  clones share (locally administered or group), the volume\n"
    "                  serial fallback, all-zero or all-0xFF identity bytes, the\n"
    "                  default product code KLM\n"
    "  --forget-code   remove the stored product code, so that each machine made\n"
    "                  from this one's image draws its own (root or group users;\n"
    "                  an administrator on Windows)\n"
    "  --module[=PATH] compose through the CCtPeerId object of the idmint module\n"
    "                  (default: the one beside this program, else the installed one)\n"
    "  --system        show what the system queries report on this machine, one a\n"
    "                  line (with --json as one JSON object), instead of the identifier\n"
    "  --registration  print the .reg file that registers both COM classes with the\n"
    "                  idmint.dll beside this program (Windows)\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Exit status:\n"
    "  0  the identifier rests on data kept on this machine\n"
    "  1  the module cannot be loaded or used, --forget-code was refused or failed,\n"
    "     or the output cannot be written\n"
    "  2  bad arguments\n"
    "  3  the identifier was printed but rests on a fallback that does not last:\n"
    "     the default product code KLM (nothing could be stored) or the all-zero\n"
    "     identifier (the stored code is not three characters); a warning says which\n"
    "  4  with --strict: the identity is weak (see --explain); a warning says why\n";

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

enum option_id {
  opt_release = 256,
  opt_explain,
  opt_json,
  opt_module,
  opt_help,
  opt_version,
  opt_system,
  opt_strict,
  opt_forget_code,
  opt_registration
};

const struct option long_options[] = {
    {"release", required_argument, nullptr, opt_release},
    {"explain", no_argument, nullptr, opt_explain},
    {"json", no_argument, nullptr, opt_json},
    {"module", optional_argument, nullptr, opt_module},
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"system", no_argument, nullptr, opt_system},
    {"strict", no_argument, nullptr, opt_strict},
    {"forget-code", no_argument, nullptr, opt_forget_code},
    {"registration", no_argument, nullptr, opt_registration},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

parse_result parse_options(int argc, char* const* argv) {
  parse_result result;
  options& values = result.values;
  // Errors are reported by the caller, with the usage hint.
  opterr = 0;
  optind = 1;
  int id;
  while ((id = getopt_long(argc, argv, ":h", long_options, nullptr)) != -1) {
    switch (id) {
      case opt_release:
        if (!parse_release(optarg, values.release)) {
          result.error = std::string("--release: not a number from 0 to 4294967295: ") + optarg;
          return result;
        }
        break;
      case opt_explain:
        values.explain = true;
        break;
      case opt_json:
        values.json = true;
        break;
      case opt_module:
        values.via_module = true;
        if (optarg != nullptr) values.module_path = optarg;
        break;
      case 'h':
      case opt_help:
        values.help = true;
        break;
      case opt_version:
        values.version = true;
        break;
      case opt_system:
        values.system = true;
        break;
      case opt_strict:
        values.strict = true;
        break;
      case opt_forget_code:
        values.forget_code = true;
        break;
      case opt_registration:
        values.registration = true;
        break;
      case ':':
        result.error = std::string("option ") + argv[optind - 1] + " needs a value";
        return result;
      default:
        result.error = std::string("unknown option ") + argv[optind - 1];
        return result;
    }
  }
  // "--module PATH": the one operand is the module's path.
  if (optind < argc && values.via_module && values.module_path.empty()) {
    values.module_path = argv[optind++];
  }
  if (optind < argc) {
    result.error = std::string("unexpected argument: ") + argv[optind];
    return result;
  }
  if (values.explain && values.via_module) {
    result.error = "--explain shows this process's composition; it does not go with --module";
    return result;
  }
  if (values.forget_code && (values.via_module || values.explain || values.json || values.strict ||
                             values.system || values.release != 0)) {
    result.error = "--forget-code goes with no other option";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace idmint::cli
