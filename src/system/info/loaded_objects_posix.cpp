#include "system/info/loaded_objects_posix.h"

#include "platform/syscalls.h"

#include <link.h>

#include <cstring>

namespace idmint::posix {

int dl_iterate_phdr(int (*callback)(dl_phdr_info* info, size_t size, void* data), void* data) {
  return ::dl_iterate_phdr(callback, data);
}

namespace {

struct search {
  const char* file_name;
  narrow_string path;
};

int match_object(dl_phdr_info* info, size_t, void* data) {
  search& wanted = *static_cast<search*>(data);
  const char* path = info->dlpi_name;
  if (path == nullptr || *path == '\0') return 0;  // the program itself, or the vDSO
  const char* slash = std::strrchr(path, '/');
  const char* name = slash == nullptr ? path : slash + 1;
  if (std::strcmp(name, wanted.file_name) != 0) return 0;
  wanted.path = path;
  return 1;
}

}  // namespace

narrow_string loaded_object_path(const char* file_name) {
  search wanted{file_name, narrow_string()};
  if (file_name == nullptr || *file_name == '\0') return wanted.path;
  platform::syscalls().dl_iterate_phdr(match_object, &wanted);
  return wanted.path;
}

}  // namespace idmint::posix
