// idmint --system: what the utility library's system queries report on this
// machine, one query a line, or as one JSON object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace idmint::cli {

// Every query's answer; an empty text is a query that gave none.
struct system_view {
  bool service_database_lock = false;
  std::int32_t network_kind = 0;
  std::string module_file;
  std::string file_version;
  std::string sibling_file;
  bool sibling_found = false;
  std::string sibling_version_before_loading;
  std::string sibling_version_once_loaded;
  std::string ie_version;
  std::int32_t ie_kind = 0;
  std::string flash_version;
  std::string user;
  bool os_known = false;
  std::int32_t os_kind = -1;
  std::string os_version_code;
  std::string os_service_pack;
  std::uint32_t memory_mib = 0;
  std::string memory_text;
  std::string language;
  std::string screen;
};

// Asks every system query. program_path locates the module file and the
// sibling module beside the program.
system_view read_system_view(const char* program_path);

void print_system_text(const system_view& view, std::FILE* out);
void print_system_json(const system_view& view, std::FILE* out);

// The process's part as a host: the platform's sockets library, which the
// network query needs started (Windows), and nothing elsewhere.
bool start_sockets();
void stop_sockets();

// The sibling module's file name on this platform.
extern const char sibling_module_file_name[];

}  // namespace idmint::cli
