#include "support/other_account_libraries_posix.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace idmint::test {
namespace {

namespace fs = std::filesystem;

class library_copy {
 public:
  explicit library_copy(const fs::path& folder) {
    char name[] = "/tmp/idmint-libraries-XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    folder_ = name;
    std::error_code error;
    fs::permissions(folder_, fs::perms(0755), error);
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const std::string file = entry.path().filename().string();
      if (file.rfind("lib", 0) != 0 || file.find(".so") == std::string::npos) continue;
      // Links are copied as the file they name, under their own name.
      fs::copy_file(entry.path(), folder_ / file, fs::copy_options::overwrite_existing, error);
      fs::permissions(folder_ / file, fs::perms(0644), error);
    }
    setting_ = "LD_LIBRARY_PATH=" + folder_.string();
  }
  ~library_copy() {
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(folder_, error);
  }
  const std::string& setting() const { return setting_; }
  // A copy of the program `path` beside the libraries; its own path when no
  // copy could be made.
  std::string program(const fs::path& path) const {
    if (folder_.empty()) return path.string();
    const fs::path copy = folder_ / path.filename();
    std::error_code error;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
    fs::permissions(copy, fs::perms(0755), error);
    return error ? path.string() : copy.string();
  }

 private:
  fs::path folder_;
  std::string setting_;
};

const library_copy& the_copy() {
  std::error_code error;
  static const library_copy copy(fs::read_symlink("/proc/self/exe", error).parent_path());
  return copy;
}

}  // namespace

std::string other_account_library_path() {
  return the_copy().setting();
}

std::string other_account_program(const std::string& path) {
  return the_copy().program(path);
}

}  // namespace idmint::test
