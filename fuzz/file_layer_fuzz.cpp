// Input: a byte of kinds, then six lines (the INI file's path in the scratch
// folder, section, key, value, a registry sub key with value name, a
// link's target), then the content of every file it makes.
//
// The POSIX file layer of the INI reader and writer, of both registry stores
// and of the folder-tree walk, on real files in a scratch folder: the INI
// file, the user store and the machine store's working store (or, without
// the writer's folder, the readers' copy alone) are each a regular file of
// the fuzzer's content, a FIFO, a link, a folder or nothing.
// No call may block, follow a link to write, or crash; a value written reads
// back as written; and an emptied scratch folder is empty.
#include "platform/syscalls.h"
#include "system/folders/directory_tree.h"
#include "system/registry/registry.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

std::string g_scratch;

enum kind { regular, fifo, link, folder, missing };

void make_entry(const std::string& path, kind what, std::string_view content,
                const std::string& target) {
  switch (what) {
    case regular: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
      if (fd < 0) return;
      if (::write(fd, content.data(), content.size()) < 0) {
      }
      ::close(fd);
      return;
    }
    case fifo:
      ::mkfifo(path.c_str(), 0600);
      return;
    case link:
      // Kept inside the scratch folder: a plain name beside the entry.
      if (target.find('/') == std::string::npos && target != ".." && !target.empty()) {
        ::symlink(target.c_str(), path.c_str());
      }
      return;
    case folder:
      ::mkdir(path.c_str(), 0700);
      return;
    case missing:
      return;
  }
}

// The fuzzer's relative path with its folders made; empty when it would
// leave the scratch folder.
std::string place(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.size() > 200) return {};
  std::string path = g_scratch;
  std::size_t at = 0;
  while (at <= relative.size()) {
    std::size_t end = relative.find('/', at);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(at, end - at);
    if (part == ".." || part.find('\0') != std::string_view::npos) return {};
    path += "/";
    path += part;
    if (end == relative.size()) break;
    ::mkdir(path.c_str(), 0700);
    at = end + 1;
  }
  return path;
}

bool is_link_or_pipe(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && (S_ISLNK(info.st_mode) || S_ISFIFO(info.st_mode));
}

void registry_round_trip(const std::string& path, std::string_view value) {
  BYTE data[256];
  std::uint32_t size = sizeof data;
  std::uint32_t type = 0;
  idmint::registry_query_value(path.c_str(), data, size, type);
  const std::int32_t status =
      idmint::registry_set_value(path.c_str(), reinterpret_cast<const BYTE*>(value.data()),
                                 static_cast<std::uint32_t>(value.size()), REG_BINARY);
  if (status != 0) return;
  size = sizeof data;
  if (idmint::registry_query_value(path.c_str(), data, size, type) != 0 || type != REG_BINARY ||
      size != value.size() || (size != 0 && std::memcmp(data, value.data(), size) != 0)) {
    std::fprintf(stderr, "a value written does not read back: %s\n", path.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/idmint-file-layer-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  g_scratch = pattern;
  ::setenv("IDMINT_USER_REGISTRY", (g_scratch + "/user/registry.sqlite3").c_str(), 1);
  ::setenv("IDMINT_MACHINE_REGISTRY", (g_scratch + "/machine/machine.sqlite3").c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  std::string_view fields[6];
  for (std::string_view& field : fields) {
    const std::size_t end = input.find('\n');
    field = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  const std::string_view content = input;
  const std::string section(fields[1]), key(fields[2]), value(fields[3]);
  const std::string target(fields[5]);
  if (value.size() > 200 || fields[4].size() > 200) return 0;
  const kind ini_kind = static_cast<kind>(bytes[0] % 5);
  const kind store_kind = static_cast<kind>((bytes[0] / 5) % 5);

  ::mkdir((g_scratch + "/user").c_str(), 0700);
  ::mkdir((g_scratch + "/machine").c_str(), 0755);
  make_entry(g_scratch + "/user/registry.sqlite3", store_kind, content, target);
  if ((bytes[0] / 25) % 2 != 0) {
    make_entry(g_scratch + "/machine/machine.sqlite3", store_kind, content, target);
  } else {
    ::mkdir((g_scratch + "/machine/machine.sqlite3.writer").c_str(), 0700);
    make_entry(g_scratch + "/machine/machine.sqlite3.writer/machine.sqlite3", store_kind, content,
               target);
  }
  const std::string ini = place(fields[0]);
  if (!ini.empty()) {
    make_entry(ini, ini_kind, content, target);
    const bool link_or_pipe = is_link_or_pipe(ini);
    char buffer[256];
    idmint::platform::syscalls().GetPrivateProfileStringA(section.c_str(), key.c_str(), "d", buffer,
                                                          sizeof buffer, ini.c_str());
    if (idmint::platform::syscalls().WritePrivateProfileStringA(section.c_str(), key.c_str(),
                                                                value.c_str(), ini.c_str()) &&
        (is_link_or_pipe(ini) && !link_or_pipe)) {
      std::fprintf(stderr, "the INI file became a link or a pipe\n");
      std::abort();
    }
  }
  const std::string sub_key(fields[4]);
  registry_round_trip("HKEY_CURRENT_USER\\" + sub_key, value);
  registry_round_trip("HKEY_LOCAL_MACHINE\\" + sub_key, value);

  if (idmint::delete_directory_contents(idmint::narrow_string(g_scratch.c_str()), false) &&
      !std::filesystem::is_empty(g_scratch)) {
    std::fprintf(stderr, "an emptied folder is not empty\n");
    std::abort();
  }
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(g_scratch, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  return 0;
}
