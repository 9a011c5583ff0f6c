// idmint: prints this machine's peer identifier.
#include "environment.h"
#include "findings.h"
#include "forget_code.h"
#include "options.h"
#include "registration.h"
#include "report.h"
#include "system_view.h"
#include "via_module.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace idmint::cli;

// Says on stderr when the identifier will not last or is weak, and gives the
// status: under --strict a weak identity outranks a fallback.
int finish(const report& r, bool strict) {
  for (const finding& f : r.findings) {
    std::fprintf(stderr, "idmint: %s: %s\n", f.strict ? "warning" : "note", f.reason);
  }
  const std::string reason = fallback_reason(r);
  if (!reason.empty()) std::fprintf(stderr, "idmint: warning: %s\n", reason.c_str());
  if (strict && any_strict(r.findings)) return exit_weak;
  return reason.empty() ? exit_ok : exit_fallback;
}

int forget() {
  const forget_outcome outcome = forget_code();
  switch (outcome.result) {
    case forget_result::removed:
    case forget_result::nothing_stored:
      std::printf("idmint: %s\n", outcome.message.c_str());
      return exit_ok;
    case forget_result::refused:
      std::fprintf(stderr, "idmint: --forget-code refused: %s\n", outcome.message.c_str());
      return exit_failure;
    case forget_result::failed:
      break;
  }
  std::fprintf(stderr, "idmint: %s\n", outcome.message.c_str());
  return exit_failure;
}

// A full disk or a closed pipe must not pass for success: the caller would
// take an empty or cut output for the identifier.
int written(int status) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  const int error = errno;
  std::fprintf(stderr, "idmint: cannot write the output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  return exit_failure;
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
    return written(exit_ok);
  }
  if (options.version) {
    std::printf("idmint %s\n", IDMINT_VERSION);
    return written(exit_ok);
  }

  warn_about_environment(stderr);

  if (options.registration) {
    std::string error;
    if (!print_registration(stdout, error)) {
      std::fprintf(stderr, "idmint: %s\n", error.c_str());
      return exit_failure;
    }
    return written(exit_ok);
  }

  if (options.forget_code) return forget();

  if (options.system) {
    const system_view view = read_system_view(argv[0]);
    if (options.json) {
      print_system_json(view, stdout);
    } else {
      print_system_text(view, stdout);
    }
    return written(exit_ok);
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
    source_of_module_bytes(r);
  } else if (!compose_with_report(options.release, options.explain || options.json, r)) {
    std::fprintf(stderr, "idmint: out of memory\n");
    return exit_failure;
  }

  r.findings = find_weaknesses(r);
  if (options.json) {
    print_json(r, !options.via_module, stdout);
  } else {
    print_text(r, options.explain, stdout);
  }
  return written(finish(r, options.strict));
}
