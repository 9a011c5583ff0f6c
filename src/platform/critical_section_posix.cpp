// Critical sections as recursive pthread mutexes: like a Windows critical
// section, the owning thread may enter again, and only it may leave.
#include "platform/syscalls.h"

#include <cstdlib>

namespace idmint::posix {

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  // Windows cannot fail here either (since Vista); a failure would leave an
  // unusable lock, so it ends the process rather than running unguarded.
  if (pthread_mutex_init(&section->mutex, &attributes) != 0) std::abort();
  pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_lock(&section->mutex);
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_unlock(&section->mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_destroy(&section->mutex);
}

}  // namespace idmint::posix
