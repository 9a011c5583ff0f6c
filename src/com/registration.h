// The registration entry points' work. The module ships no registration
// scripts: the lookup of the first class's script resource fails, and that
// failure is the result; nothing is written or removed.
#pragma once

#include "platform/system_types.h"

namespace idmint {

HRESULT register_classes();
HRESULT unregister_classes();

}  // namespace idmint
