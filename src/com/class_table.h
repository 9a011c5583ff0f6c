// The classes the module serves, in table order, with their cached class
// objects, and the module's life in a process.
#pragma once

#include "com/class_factory.h"
#include "platform/system_types.h"

#include <atomic>

namespace idmint {

struct class_entry {
  const CLSID* clsid;
  instance_creator create;
  // The id of the class's registration script resource.
  UINT script_id;
  // Null until the first request; the module's own reference.
  std::atomic<IUnknown*> class_object;
};

// CCtPeerId, then CDownloadLibPlugin.
class_entry* class_table_begin();
class_entry* class_table_end();

// The class object for clsid, asked for iid; CLASS_E_CLASSNOTAVAILABLE for a
// class that is not in the table. *out is set in every case.
HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** out);

// When the module is loaded into a process (module: its own handle) and when
// it leaves it. unloading is false when the whole process is ending, where
// other threads are already gone and the locks they held stay held.
void module_attach(HMODULE module);
void module_detach(bool unloading);

// The module's own handle, as module_attach recorded it.
HMODULE module_handle();

}  // namespace idmint
