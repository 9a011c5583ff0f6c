// Small attribute files of the kernel (sysfs entries such as a network
// interface's "address" or a display connector's "status").
#pragma once

#include <cstddef>

namespace idmint::posix {

// The first line of the file at `path`, without its line end, into `line`
// (at most `size` bytes are read); `length` is how many bytes it kept. Never
// follows a link in the last component and never blocks: anything but a
// regular file gives false.
bool read_attribute_line(const char* path, char* line, std::size_t size, std::size_t& length);

}  // namespace idmint::posix
