// The module queries on POSIX systems, in the Windows shapes.
//
// A module is a loaded object as the dynamic loader lists it, and its handle
// is the address it is loaded at (dladdr's dli_fbase), as a Windows module
// handle is its base address. The loader names the main program by the name
// it was started with (argv[0], which a start through PATH leaves without a
// folder), so the main program is named by its real path, /proc/self/exe.
//
// The loader keeps a library's name as it was asked for, which is relative
// when a program loaded it by a relative path; the kernel's record of the
// mapping at the library's base (/proc/self/maps) then gives its full path.
//
// The bad-pointer probe reads the byte through the kernel (process_vm_readv
// on this process, or a write into a pipe where that call is refused), which
// answers EFAULT for an address that is unmapped or unreadable: nothing is
// dereferenced and no signal handler is involved, so any thread may probe.
#include "platform/syscalls.h"

#include <fcntl.h>
#include <link.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace idmint::posix {
namespace {

bool kernel_reads_byte(const void* address) {
  char byte = 0;
  iovec local{&byte, 1};
  iovec remote{const_cast<void*>(address), 1};
  const ssize_t read = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
  if (read == 1) return true;
  if (errno == EFAULT) return false;
  // Refused (a seccomp filter, say): the kernel copies a pipe write from the
  // address, with the same answer.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  const bool readable = ::write(ends[1], address, 1) == 1;
  ::close(ends[0]);
  ::close(ends[1]);
  return readable;
}

bool is_main_program(const link_map* object) {
  void* main_program = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  if (main_program == nullptr) return false;
  const bool same = main_program == object;
  ::dlclose(main_program);
  return same;
}

// Copies as GetModuleFileNameA does: a text cut to the buffer ends in a zero
// byte and reports the buffer's size with ERROR_INSUFFICIENT_BUFFER.
DWORD copy_path(const char* text, std::size_t length, LPSTR path, DWORD size) {
  if (size == 0) {
    set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (length >= size) {
    std::memcpy(path, text, size - 1);
    path[size - 1] = '\0';
    set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(path, text, length);
  path[length] = '\0';
  return static_cast<DWORD>(length);
}

// The full path of the file mapped from its start at `base`, or false.
bool mapped_file_path(const void* base, char* text, std::size_t size) {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) return false;
  bool found = false;
  char line[4096 + 256];
  while (!found && std::fgets(line, sizeof(line), maps) != nullptr) {
    unsigned long long start = 0, offset = 0;
    int path_at = 0;
    if (std::sscanf(line, "%llx-%*s %*s %llx %*s %*s %n", &start, &offset, &path_at) < 2 ||
        path_at == 0 || start != reinterpret_cast<std::uintptr_t>(base) || offset != 0 ||
        line[path_at] != '/') {
      continue;
    }
    const std::size_t length = std::strcspn(line + path_at, "\n");
    if (length < size) {
      std::memcpy(text, line + path_at, length);
      text[length] = '\0';
      found = true;
    }
  }
  std::fclose(maps);
  return found;
}

DWORD executable_path(LPSTR path, DWORD size) {
  char text[4096];
  const ssize_t length = ::readlink("/proc/self/exe", text, sizeof(text));
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(text)) {
    set_last_error(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return copy_path(text, static_cast<std::size_t>(length), path, size);
}

}  // namespace

BOOL IsBadCodePtr(FARPROC address) {
  const int saved = errno;
  const bool readable = kernel_reads_byte(reinterpret_cast<const void*>(address));
  errno = saved;
  return readable ? FALSE : TRUE;
}

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size) {
  if (info == nullptr || size < sizeof(MEMORY_BASIC_INFORMATION)) {
    set_last_error(ERROR_BAD_LENGTH);
    return 0;
  }
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  info->BaseAddress =
      reinterpret_cast<PVOID>(reinterpret_cast<std::uintptr_t>(address) & ~(page - 1));
  Dl_info object{};
  info->AllocationBase = ::dladdr(address, &object) != 0 ? object.dli_fbase : nullptr;
  return sizeof(MEMORY_BASIC_INFORMATION);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
  if (module == nullptr) return executable_path(path, size);
  Dl_info object{};
  link_map* map = nullptr;
  // The object that maps the base must be loaded there, not merely hold it.
  if (::dladdr1(module, &object, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      object.dli_fbase != module || map == nullptr) {
    set_last_error(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (is_main_program(map)) return executable_path(path, size);
  if (object.dli_fname == nullptr || object.dli_fname[0] == '\0') {
    set_last_error(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  char full[4096];
  if (object.dli_fname[0] != '/' && mapped_file_path(module, full, sizeof(full))) {
    return copy_path(full, std::strlen(full), path, size);
  }
  return copy_path(object.dli_fname, std::strlen(object.dli_fname), path, size);
}

}  // namespace idmint::posix
