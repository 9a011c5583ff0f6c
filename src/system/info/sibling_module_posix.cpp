#include "system/info/file_version.h"

#include "system/info/loaded_objects_posix.h"

namespace idmint {

narrow_string sibling_module_version_text() {
  const narrow_string path = posix::loaded_object_path("libhollin_iface.so");
  if (path.empty()) return narrow_string();
  return file_version_text(path.c_str());
}

}  // namespace idmint
