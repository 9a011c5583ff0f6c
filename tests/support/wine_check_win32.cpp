#include "support/wine_check.h"

#include <windows.h>

namespace idmint::test {

bool runs_under_wine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace idmint::test
