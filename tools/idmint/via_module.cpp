#include "via_module.h"

#include "idmint/idmint.h"
#include "platform/system_types.h"
#include "platform/syscalls.h"
#include "util/system/com_loader.h"

namespace idmint::cli {
namespace {

std::string beside_program(const char* program_path, const char* file_name) {
  const std::string program(program_path != nullptr ? program_path : "");
  const std::size_t cut = program.find_last_of("/\\");
  return cut == std::string::npos ? std::string(file_name) : program.substr(0, cut + 1) + file_name;
}

}  // namespace

bool peer_id_via_module(const std::string& module_path, const char* program_path,
                        std::uint32_t release, std::string& id, std::string& error) {
  const std::string path =
      module_path.empty() ? beside_program(program_path, module_file_name) : module_path;
  ICtPeerId* query = nullptr;
  HMODULE module = load_module_and_create_object(path.c_str(), CLSID_CtPeerId, IID_ICtPeerId,
                                                 reinterpret_cast<void**>(&query));
  if (module == nullptr) {
    error = "cannot create CCtPeerId from " + path;
    return false;
  }
  BYTE buffer[32] = {};
  ULONG length = sizeof(buffer);
  const HRESULT result = query->GetPeerId(release, buffer, &length);
  query->Release();
  platform::syscalls().FreeLibrary(module);
  if (FAILED(result)) {
    error = "GetPeerId failed";
    return false;
  }
  id.assign(reinterpret_cast<const char*>(buffer), length);
  return true;
}

}  // namespace idmint::cli
