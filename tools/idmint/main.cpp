// idmint: prints this machine's peer identifier.
#include "options.h"
#include "report.h"
#include "system_view.h"
#include "via_module.h"

#include <cstdio>
#include <string>

namespace {

using namespace idmint::cli;

// Says on stderr when the identifier will not last, and gives the status.
int finish(const report& r) {
  const char* reason = fallback_reason(r);
  if (reason == nullptr) return exit_ok;
  std::fprintf(stderr, "idmint: warning: %s\n", reason);
  return exit_fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const parse_result parsed = parse_options(argc, argv);
  if (!parsed.ok) {
    std::fprintf(stderr, "idmint: %s\nTry 'idmint --help' for more information.\n",
                 parsed.error.c_str());
    return exit_usage;
  }
  const options& options = parsed.values;
  if (options.help) {
    std::fputs(usage_text, stdout);
    return exit_ok;
  }
  if (options.version) {
    std::printf("idmint %s\n", IDMINT_VERSION);
    return exit_ok;
  }

  if (options.system) {
    print_system_view(stdout, argv[0]);
    return exit_ok;
  }

  report r;
  if (options.via_module) {
    std::string id, error;
    if (!peer_id_via_module(options.module_path, argv[0], options.release, id, error)) {
      std::fprintf(stderr, "idmint: %s\n", error.c_str());
      return exit_failure;
    }
    r.code = code_state::unknown;
    report_from_peer_id(id, options.release, r);
  } else if (!compose_with_report(options.release, options.explain, r)) {
    std::fprintf(stderr, "idmint: out of memory\n");
    return exit_failure;
  }

  if (options.json) {
    print_json(r, options.explain, !options.via_module, stdout);
  } else {
    print_text(r, options.explain, stdout);
  }
  return finish(r);
}
