// The runtime library's clock and pseudo-random generator, and the kernel's
// random bytes.
//
// rand() here is the generator of the Windows runtime library (a linear
// congruential generator whose draws are bits 16 to 30 of the state), so a
// seed gives the same draws, 0 to 32767, on both platforms. As there, the
// state belongs to the calling thread.
#include "platform/syscalls.h"

#include <sys/random.h>

#include <cerrno>
#include <ctime>
#include <initializer_list>

namespace idmint::posix {
namespace {

thread_local std::uint32_t t_rand_state = 1;

}  // namespace

std::int64_t time64(std::int64_t* now) {
  const std::int64_t seconds = static_cast<std::int64_t>(std::time(nullptr));
  if (now != nullptr) *now = seconds;
  return seconds;
}

void srand(unsigned int seed) {
  t_rand_state = seed;
}

int rand() {
  t_rand_state = t_rand_state * 214013u + 2531011u;
  return static_cast<int>((t_rand_state >> 16) & 0x7FFFu);
}

// GRND_NONBLOCK first; a pool not yet ready (EAGAIN, early in a first boot,
// when clones of one image run together) gives its bytes without the wait
// through GRND_INSECURE: they serve to tell machines apart, not as keys.
bool read_entropy(void* buffer, std::size_t size) {
  for (const unsigned int flags : {GRND_NONBLOCK, GRND_INSECURE}) {
    ssize_t got;
    do {
      got = ::getrandom(buffer, size, flags);
    } while (got < 0 && errno == EINTR);
    if (got >= 0) return static_cast<std::size_t>(got) == size;
    if (errno != EAGAIN) return false;
  }
  return false;
}

}  // namespace idmint::posix
