// The screen on POSIX systems: the preferred mode (the first line of "modes")
// of the first connector, in name order, whose "status" is "connected" in the
// DRM class folder (/sys/class/drm). A machine without one, such as a server,
// has a screen of 0 by 0, as GetSystemMetrics answers without a display.
#include "platform/attribute_file_posix.h"
#include "platform/syscalls.h"
#include "runtime/allocation.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

namespace idmint::posix {
namespace {

using idmint::module_vector;
using idmint::narrow_string;

struct screen_mode {
  int width = 0;
  int height = 0;
};

bool read_first_line(const narrow_string& path, narrow_string& line) {
  char buffer[64];
  std::size_t length = 0;
  if (!posix::read_attribute_line(path.c_str(), buffer, sizeof buffer, length)) return false;
  line.assign(buffer, length);
  return true;
}

// "<width>x<height>", perhaps followed by more (an "i" for interlaced).
bool parse_mode(const narrow_string& text, screen_mode& mode) {
  const char* at = text.c_str();
  int* parts[] = {&mode.width, &mode.height};
  for (int i = 0; i < 2; ++i) {
    if (*at < '0' || *at > '9') return false;
    long value = 0;
    while (*at >= '0' && *at <= '9') {
      value = value * 10 + (*at - '0');
      if (value > 0xFFFF) return false;
      ++at;
    }
    *parts[i] = static_cast<int>(value);
    if (i == 0 && *at++ != 'x') return false;
  }
  return true;
}

screen_mode preferred_mode() {
  screen_mode mode;
  const char* folder = platform::syscalls().drm_class_folder();
  if (folder == nullptr) return mode;
  DIR* listing = ::opendir(folder);
  if (listing == nullptr) return mode;
  module_vector<narrow_string> connectors;
  while (const dirent* entry = ::readdir(listing)) {
    // Connectors are named <card>-<connector>, as card0-HDMI-A-1.
    if (std::strchr(entry->d_name, '-') != nullptr) connectors.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  std::sort(connectors.begin(), connectors.end());
  for (const narrow_string& name : connectors) {
    const narrow_string base = narrow_string(folder) + '/' + name + '/';
    narrow_string status, modes;
    if (!read_first_line(base + "status", status) || status != "connected") continue;
    if (read_first_line(base + "modes", modes) && parse_mode(modes, mode)) return mode;
    mode = screen_mode();
  }
  return mode;
}

}  // namespace

const char* drm_class_folder() {
  return "/sys/class/drm";
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  const screen_mode mode = preferred_mode();
  return index == SM_CXSCREEN ? mode.width : mode.height;
}

}  // namespace idmint::posix
