#include "platform/attribute_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace idmint::posix {

bool read_attribute_line(const char* path, char* line, std::size_t size, std::size_t& length) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  ssize_t got = -1;
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) got = ::read(fd, line, size);
  ::close(fd);
  if (got < 0) return false;
  length = static_cast<std::size_t>(std::find(line, line + got, '\n') - line);
  return true;
}

}  // namespace idmint::posix
