// The sibling module hollin_iface: a small library outside idmint whose file
// version the system queries read when it is loaded. It holds one interface
// object, so that diagnostics have methods whose code lies in another module.
#pragma once

#include "idmint/com_types.h"

extern "C" {

// The module's one object: a static IUnknown whose reference count never
// reaches zero (AddRef and Release return 2 and 1) and whose QueryInterface
// answers IID_IUnknown only.
IUnknown* hollin_iface_object();
}
