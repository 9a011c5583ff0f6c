#include "system_view.h"

#include "via_module.h"

#include "platform/syscalls.h"
#include "system/info/system_info.h"

#include <string>

namespace idmint::cli {
namespace {

std::string folder_of(const char* path) {
  const std::string text(path != nullptr ? path : "");
  const std::size_t cut = text.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
}

const char* or_none(const narrow_string& text) {
  return text.empty() ? "none" : text.c_str();
}

const char* network_kind_name(std::int32_t kind) {
  switch (kind) {
    case 0:
      return "local network only";
    case 1:
      return "local network and point-to-point";
    case 2:
      return "point-to-point only";
    default:
      return "no interface other than loopback, or no answer";
  }
}

void print_line(std::FILE* out, const char* name, const char* value) {
  std::fprintf(out, "%-22s %s\n", name, value);
}

}  // namespace

void print_system_view(std::FILE* out, const char* program_path) {
  char line[1024];

  print_line(out, "service database lock:", can_lock_service_database() ? "yes" : "no");

  const bool sockets = start_sockets();
  const std::int32_t kind = network_connection_kind();
  if (sockets) stop_sockets();
  std::snprintf(line, sizeof(line), "%d (%s)", static_cast<int>(kind), network_kind_name(kind));
  print_line(out, "network kind:", line);

  const std::string module = default_module_path(program_path);
  std::snprintf(line, sizeof(line), "%s (%s)", or_none(file_version_text(module.c_str())),
                module.c_str());
  print_line(out, "file version:", line);

  // The query finds the sibling only among loaded modules; the tool loads it
  // from beside itself first, as a host that uses it would have.
  const narrow_string before = sibling_module_version_text();
  const std::string sibling_path = folder_of(module.c_str()) + sibling_module_file_name;
  HMODULE sibling = platform::syscalls().LoadLibraryA(sibling_path.c_str());
  const narrow_string loaded = sibling_module_version_text();
  if (sibling != nullptr) platform::syscalls().FreeLibrary(sibling);
  std::snprintf(line, sizeof(line), "%s before loading; %s once %s (%s)", or_none(before),
                or_none(loaded), sibling != nullptr ? "loaded" : "not found", sibling_path.c_str());
  print_line(out, "sibling version:", line);

  ie_info ie{0, narrow_string()};
  if (read_ie_version(ie)) {
    std::snprintf(line, sizeof(line), "%s (kind %d)", ie.version.c_str(),
                  static_cast<int>(ie.ie_kind));
    print_line(out, "Internet Explorer:", line);
  } else {
    print_line(out, "Internet Explorer:", "none");
  }
  narrow_string flash;
  print_line(out, "Flash Player:", read_flash_version(flash) ? flash.c_str() : "none");

  user_info user;
  print_line(out, "user:", read_user_name(user) ? user.user_name.c_str() : "(unknown)");

  os_info os{-1, narrow_string(), narrow_string()};
  if (read_os_version(os)) {
    std::snprintf(line, sizeof(line), "kind %d, version code %s, service pack \"%s\"",
                  static_cast<int>(os.os_kind), os.version_code.c_str(), os.service_pack.c_str());
    print_line(out, "operating system:", line);
  } else {
    print_line(out, "operating system:", "(unknown)");
  }

  memory_info memory{0, narrow_string()};
  read_memory_size(memory);
  std::snprintf(line, sizeof(line), "%lu MiB (%s)", static_cast<unsigned long>(memory.total_mib),
                memory.text.c_str());
  print_line(out, "memory:", line);

  print_line(out, "language:", system_language_code().c_str());
  print_line(out, "screen:", screen_size_text().c_str());
}

}  // namespace idmint::cli
