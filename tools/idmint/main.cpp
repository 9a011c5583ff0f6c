// idmint: prints this machine's peer identifier.
#include "explain.h"
#include "options.h"
#include "system_view.h"
#include "via_module.h"

#include "identity/peer_id_generator.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  using namespace idmint;
  const cli::parse_result parsed = cli::parse_options(argc, argv);
  if (!parsed.ok) {
    std::fprintf(stderr, "idmint: %s\n\n%s", parsed.error.c_str(), cli::usage_text);
    return 2;
  }
  const cli::options& options = parsed.values;
  if (options.help) {
    std::fputs(cli::usage_text, stdout);
    return 0;
  }

  if (options.system) {
    cli::print_system_view(stdout, argv[0]);
    return 0;
  }

  if (options.via_module) {
    std::string id, error;
    if (!cli::peer_id_via_module(options.module_path, argv[0], options.release, id, error)) {
      std::fprintf(stderr, "idmint: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", id.c_str());
    return 0;
  }

  if (options.explain) cli::explain_sources(stdout);

  peer_id_generator* generator = get_peer_id_generator();
  if (generator == nullptr) {
    std::fprintf(stderr, "idmint: out of memory\n");
    return 1;
  }
  generator->set_release_id(options.release);
  // Composed afresh so the release number applies, as the query object does.
  const narrow_string id = generator->compose_peer_id();
  if (options.explain) {
    std::printf("release number:    %lu -> release character %c\n",
                static_cast<unsigned long>(options.release), id.back());
    std::printf("peer identifier:   ");
  }
  std::printf("%s\n", id.c_str());
  release_peer_id_generator();
  return 0;
}
