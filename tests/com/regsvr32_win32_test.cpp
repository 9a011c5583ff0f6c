// Wine's own regsvr32 against the module: registration is refused and the
// registry keeps no trace of either class.
#include "com/loaded_module.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

namespace idmint::test {
namespace {

std::string clsid_text(REFCLSID clsid) {
  wchar_t text[40] = {};
  StringFromGUID2(clsid, text, 40);
  std::string narrow;
  for (const wchar_t* c = text; *c != 0; ++c) narrow.push_back(static_cast<char>(*c));
  return narrow;
}

// Which of the two class keys exist, under the merged and the machine view.
std::string class_keys_present() {
  std::string present;
  const CLSID* classes[] = {&CLSID_CtPeerId, &CLSID_DownloadLibPlugin};
  const struct {
    HKEY root;
    const char* prefix;
  } views[] = {{HKEY_CLASSES_ROOT, "CLSID\\"},
               {HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\"},
               {HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\"}};
  for (const auto& view : views) {
    for (const CLSID* clsid : classes) {
      HKEY key = nullptr;
      const std::string path = view.prefix + clsid_text(*clsid);
      if (RegOpenKeyExA(view.root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        present += path + ";";
        RegCloseKey(key);
      }
    }
  }
  return present;
}

// regsvr32's exit code, or -1 when it could not be run.
long run_regsvr32(const std::string& arguments) {
  std::string command = "regsvr32.exe " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

TEST(regsvr32_test, registration_fails_and_changes_nothing) {
  const std::string quoted = "\"" + idmint_module_path() + "\"";
  const struct {
    const char* name;
    std::string arguments;
  } rows[] = {
      {"register", "/s " + quoted},
      {"unregister", "/s /u " + quoted},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string before = class_keys_present();
    EXPECT_EQ(before, "");
    const long code = run_regsvr32(row.arguments);
    // regsvr32 exits with 3 when the module does not load, 4 without the
    // entry point, 5 when the entry point ran and failed.
    EXPECT_EQ(code, 5) << "regsvr32 did not reach a failing entry point";
    EXPECT_EQ(class_keys_present(), before);
  }
}

}  // namespace
}  // namespace idmint::test
