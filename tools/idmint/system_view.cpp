#include "system_view.h"

#include "json_text.h"
#include "via_module.h"

#include "platform/syscalls.h"
#include "system/info/system_info.h"

namespace idmint::cli {
namespace {

std::string folder_of(const char* path) {
  const std::string text(path != nullptr ? path : "");
  const std::size_t cut = text.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
}

const char* or_none(const std::string& text) {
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

void put_number_or_null(bool known, long value, std::FILE* out) {
  if (known) {
    std::fprintf(out, "%ld", value);
  } else {
    std::fputs("null", out);
  }
}

}  // namespace

system_view read_system_view(const char* program_path) {
  system_view view;
  view.service_database_lock = can_lock_service_database();

  const bool sockets = start_sockets();
  view.network_kind = network_connection_kind();
  if (sockets) stop_sockets();

  view.module_file = default_module_path(program_path);
  view.file_version = file_version_text(view.module_file.c_str()).c_str();

  // The query finds the sibling only among loaded modules; the tool loads it
  // from beside itself first, as a host that uses it would have.
  view.sibling_version_before_loading = sibling_module_version_text().c_str();
  view.sibling_file = folder_of(view.module_file.c_str()) + sibling_module_file_name;
  HMODULE sibling = platform::syscalls().LoadLibraryA(view.sibling_file.c_str());
  view.sibling_found = sibling != nullptr;
  view.sibling_version_once_loaded = sibling_module_version_text().c_str();
  if (sibling != nullptr) platform::syscalls().FreeLibrary(sibling);

  ie_info ie{0, narrow_string()};
  if (read_ie_version(ie)) {
    view.ie_version = ie.version.c_str();
    view.ie_kind = ie.ie_kind;
  }
  narrow_string flash;
  if (read_flash_version(flash)) view.flash_version = flash.c_str();

  user_info user;
  if (read_user_name(user)) view.user = user.user_name.c_str();

  os_info os{-1, narrow_string(), narrow_string()};
  view.os_known = read_os_version(os);
  if (view.os_known) {
    view.os_kind = os.os_kind;
    view.os_version_code = os.version_code.c_str();
    view.os_service_pack = os.service_pack.c_str();
  }

  memory_info memory{0, narrow_string()};
  read_memory_size(memory);
  view.memory_mib = memory.total_mib;
  view.memory_text = memory.text.c_str();

  view.language = system_language_code().c_str();
  view.screen = screen_size_text().c_str();
  return view;
}

void print_system_text(const system_view& view, std::FILE* out) {
  char line[1024];
  print_line(out, "service database lock:", view.service_database_lock ? "yes" : "no");
  std::snprintf(line, sizeof(line), "%d (%s)", static_cast<int>(view.network_kind),
                network_kind_name(view.network_kind));
  print_line(out, "network kind:", line);
  std::snprintf(line, sizeof(line), "%s (%s)", or_none(view.file_version),
                view.module_file.c_str());
  print_line(out, "file version:", line);
  std::snprintf(line, sizeof(line), "%s before loading; %s once %s (%s)",
                or_none(view.sibling_version_before_loading),
                or_none(view.sibling_version_once_loaded),
                view.sibling_found ? "loaded" : "not found", view.sibling_file.c_str());
  print_line(out, "sibling version:", line);
  if (!view.ie_version.empty()) {
    std::snprintf(line, sizeof(line), "%s (kind %d)", view.ie_version.c_str(),
                  static_cast<int>(view.ie_kind));
    print_line(out, "Internet Explorer:", line);
  } else {
    print_line(out, "Internet Explorer:", "none");
  }
  print_line(out, "Flash Player:", or_none(view.flash_version));
  print_line(out, "user:", view.user.empty() ? "(unknown)" : view.user.c_str());
  if (view.os_known) {
    std::snprintf(line, sizeof(line), "kind %d, version code %s, service pack \"%s\"",
                  static_cast<int>(view.os_kind), view.os_version_code.c_str(),
                  view.os_service_pack.c_str());
    print_line(out, "operating system:", line);
  } else {
    print_line(out, "operating system:", "(unknown)");
  }
  std::snprintf(line, sizeof(line), "%lu MiB (%s)", static_cast<unsigned long>(view.memory_mib),
                view.memory_text.c_str());
  print_line(out, "memory:", line);
  print_line(out, "language:", view.language.c_str());
  print_line(out, "screen:", view.screen.c_str());
}

void print_system_json(const system_view& view, std::FILE* out) {
  put_json_first_key("service_database_lock", out);
  std::fputs(view.service_database_lock ? "true" : "false", out);
  put_json_key("network_kind", out);
  std::fprintf(out, "%d", static_cast<int>(view.network_kind));
  put_json_text("network_kind_text", network_kind_name(view.network_kind), out);
  put_json_text("module_file", view.module_file, out);
  put_json_maybe("file_version", view.file_version, out);
  put_json_text("sibling_file", view.sibling_file, out);
  put_json_key("sibling_found", out);
  std::fputs(view.sibling_found ? "true" : "false", out);
  put_json_maybe("sibling_version_before_loading", view.sibling_version_before_loading, out);
  put_json_maybe("sibling_version_once_loaded", view.sibling_version_once_loaded, out);
  put_json_maybe("internet_explorer_version", view.ie_version, out);
  put_json_key("internet_explorer_kind", out);
  put_number_or_null(!view.ie_version.empty(), view.ie_kind, out);
  put_json_maybe("flash_player_version", view.flash_version, out);
  put_json_maybe("user", view.user, out);
  put_json_key("os_kind", out);
  put_number_or_null(view.os_known, view.os_kind, out);
  put_json_maybe("os_version_code", view.os_version_code, out);
  put_json_key("os_service_pack", out);
  if (view.os_known) {
    put_json_string(view.os_service_pack, out);
  } else {
    std::fputs("null", out);
  }
  put_json_key("memory_mib", out);
  std::fprintf(out, "%lu", static_cast<unsigned long>(view.memory_mib));
  put_json_text("memory_text", view.memory_text, out);
  put_json_text("language", view.language, out);
  put_json_text("screen", view.screen, out);
  put_json_end(out);
}

}  // namespace idmint::cli
