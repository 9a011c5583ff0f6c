// The readers' copy of a machine store: after each change its writer
// commits, a complete copy of the working store is made in the working
// folder, where no other account can reach it, written to disk, and renamed
// over the published name; the folder is then written to disk too. A reader
// thus always opens a whole store, the newest one or the one before, and
// holds nothing the writer waits for.
#include "system/registry/registry_store_posix.h"
#include "system/registry/registry_store_sql_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace idmint::posix {
namespace {

using store_sql::status_from_errno;

constexpr mode_t published_mode = 0644;
const char* const publish_lock = "publish.lock";
const char* const copy_suffix = ".publish";

int sync_file(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

DWORD registry_store::publish() {
  if (working_folder_.get() < 0) return ERROR_SUCCESS;
  // Writers publish one at a time, each a copy taken after its own commit,
  // so a later copy never loses to an earlier one. Only the writer's account
  // can reach the lock.
  const unique_fd lock(::openat(working_folder_.get(), publish_lock,
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.get() < 0) return status_from_errno(errno);
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return status_from_errno(errno);
  }
  const narrow_string copy = leaf_ + copy_suffix;
  // What a writer killed while copying left.
  if (::unlinkat(working_folder_.get(), copy.c_str(), 0) != 0 && errno != ENOENT) {
    return status_from_errno(errno);
  }
  DWORD status;
  {
    store_sql::statement into(db_, "VACUUM INTO ?1");
    into.bind_text(1, working_path_ + "/" + copy);
    store_sql::bound_work(db_, false);
    const int code = into.step();
    store_sql::bound_work(db_, true);
    status = code == SQLITE_DONE ? ERROR_SUCCESS : into.status();
  }
  int error = 0;
  if (status == ERROR_SUCCESS) {
    const unique_fd file(
        ::openat(working_folder_.get(), copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0 || ::fchmod(file.get(), published_mode) != 0) {
      error = errno;
    } else {
      error = sync_file(file.get());
    }
    if (error == 0 && ::renameat(working_folder_.get(), copy.c_str(), published_folder_.get(),
                                 leaf_.c_str()) != 0) {
      error = errno;
    }
    if (error == 0) error = sync_file(published_folder_.get());
    status = status_from_errno(error);
  }
  if (status != ERROR_SUCCESS) {
    ::unlinkat(working_folder_.get(), copy.c_str(), 0);
    return status;
  }
  // The journal files of the earlier layout, where readers opened the
  // writer's store, mean nothing beside a copy.
  for (const char* journal : {"-wal", "-shm"}) {
    ::unlinkat(published_folder_.get(), (leaf_ + journal).c_str(), 0);
  }
  return ERROR_SUCCESS;
}

}  // namespace idmint::posix
