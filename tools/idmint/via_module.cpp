#include "via_module.h"

#include "idmint/idmint.h"
#include "platform/syscalls.h"
#include "platform/system_types.h"
#include "system/loader/com_loader.h"

namespace idmint::cli {

bool peer_id_via_module(const std::string& module_path, const char* program_path,
                        std::uint32_t release, std::string& id, std::string& error) {
  const std::string path = module_path.empty() ? default_module_path(program_path) : module_path;
  ICtPeerId* query = nullptr;
  HMODULE module = load_module_and_create_object(path.c_str(), CLSID_CtPeerId, IID_ICtPeerId,
                                                 reinterpret_cast<void**>(&query));
  if (module == nullptr) {
    const std::string why = module_load_error(path);
    error = "cannot create CCtPeerId from " + path + ": " +
            (why.empty() ? std::string("the module gives no CCtPeerId object") : why);
    return false;
  }
  BYTE buffer[32] = {};
  ULONG length = sizeof(buffer);
  const HRESULT result = query->GetPeerId(release, buffer, &length);
  query->Release();
  platform::syscalls().FreeLibrary(module);
  if (FAILED(result)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(result)));
    error = std::string("GetPeerId failed with ") + code;
    return false;
  }
  id.assign(reinterpret_cast<const char*>(buffer), length);
  return true;
}

}  // namespace idmint::cli
