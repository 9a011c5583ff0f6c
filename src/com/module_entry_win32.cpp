// The module's entry point: records the module and stops thread
// notifications, which nothing here needs; at detach the class objects go.
#include "com/class_table.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      idmint::module_attach(instance);
      break;
    case DLL_PROCESS_DETACH:
      // reserved is set when the process ends rather than the module unloads.
      idmint::module_detach(reserved == nullptr);
      break;
    default:
      break;
  }
  return TRUE;
}
