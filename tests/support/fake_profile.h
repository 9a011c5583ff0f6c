// A fake machine-wide data folder and INI store behind the seam.
//
// fake_profile keeps one value for every (file, section, key): reads copy the
// stored value or the default as the system does, writes store it (or fail
// when told to) and are counted. The data folder query answers a fresh
// folder under the system's temporary folder, so folder creation is harmless.
#pragma once

#include "platform/syscalls.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace idmint::test {

class fake_profile {
 public:
  // value: what the key holds; nullopt for a missing key.
  explicit fake_profile(std::optional<std::string> value, bool writes_succeed = true)
      : saved_(platform::syscalls()) {
    state() = {std::move(value), writes_succeed, 0, 0};
    static const std::string folder = make_folder();
    folder_text() = folder;
    auto& sys = platform::syscalls();
    sys.SHGetSpecialFolderPathA = &folder_query;
    sys.GetPrivateProfileStringA = &read;
    sys.WritePrivateProfileStringA = &write;
  }
  ~fake_profile() {
    auto& sys = platform::syscalls();
    sys.SHGetSpecialFolderPathA = saved_.SHGetSpecialFolderPathA;
    sys.GetPrivateProfileStringA = saved_.GetPrivateProfileStringA;
    sys.WritePrivateProfileStringA = saved_.WritePrivateProfileStringA;
  }
  fake_profile(const fake_profile&) = delete;
  fake_profile& operator=(const fake_profile&) = delete;

  static const std::optional<std::string>& value() { return state().value; }
  static int reads() { return state().reads; }
  static int writes() { return state().writes; }

 private:
  struct profile_state {
    std::optional<std::string> value;
    bool writes_succeed;
    int reads;
    int writes;
  };
  static profile_state& state() {
    static profile_state s;
    return s;
  }
  static std::string& folder_text() {
    static std::string text;
    return text;
  }
  static std::string make_folder() {
    const auto dir = std::filesystem::temp_directory_path() / "idmint-fake-appdata";
    std::filesystem::create_directories(dir);
    return dir.string();
  }

  static BOOL WINAPI folder_query(HWND, LPSTR path, int, BOOL) {
    std::strncpy(path, folder_text().c_str(), MAX_PATH - 1);
    return TRUE;
  }
  static DWORD WINAPI read(LPCSTR, LPCSTR, LPCSTR default_text, LPSTR buffer, DWORD size, LPCSTR) {
    ++state().reads;
    const std::string text = state().value ? *state().value : std::string(default_text);
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count;
  }
  static BOOL WINAPI write(LPCSTR, LPCSTR, LPCSTR text, LPCSTR) {
    ++state().writes;
    if (!state().writes_succeed) return FALSE;
    state().value = text;
    return TRUE;
  }

  platform::syscall_table saved_;
};

}  // namespace idmint::test
