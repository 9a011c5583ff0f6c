#include "system/info/system_info.h"

#include "system/registry/registry.h"

namespace idmint {

bool read_ie_version(ie_info& info) {
  narrow_string version;
  if (!registry_read_string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\Version",
                            version))
    return false;
  std::int32_t kind = 0;
  if (version.size() >= 2 && version[1] == '.') {
    switch (version[0]) {
      case '6':
        kind = 1;
        break;
      case '7':
        kind = 2;
        break;
      case '8':
        kind = 3;
        break;
      case '9':
        kind = 4;
        break;
      default:
        break;
    }
  }
  info.ie_kind = kind;
  info.version = version;
  return true;
}

bool read_flash_version(narrow_string& text) {
  return registry_read_string(
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Macromedia\\FlashPlayer\\CurrentVersion", text);
}

}  // namespace idmint
