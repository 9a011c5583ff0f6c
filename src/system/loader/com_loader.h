// Creating COM objects from an in-process server module without the system's
// class registration: the module's own DllGetClassObject is called directly.
//
// Failures show only as a null handle or false; neither the platform's error
// codes nor the entry points' results are passed on.
#pragma once

#include "platform/system_types.h"

namespace idmint {

// Loads the module at path and creates the class's object for iid into *out.
// Success: the module handle; the caller owns the object's reference and the
// module's load reference (FreeLibrary after releasing the object). Failure:
// null, *out null and the module unloaded again.
HMODULE load_module_and_create_object(const char* path, REFCLSID clsid, REFIID iid, void** out);

// The same on a module the caller has loaded, which stays loaded. *out is
// left as it was when the module has no DllGetClassObject or hands out no
// class object; otherwise the result tells whether *out holds an object.
bool create_object_from_module(HMODULE module, REFCLSID clsid, REFIID iid, void** out);

// True exactly when the module exports DllCanUnloadNow and it answers S_OK.
bool module_can_unload(HMODULE module);

}  // namespace idmint
