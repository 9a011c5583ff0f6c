#include "host_objects.h"

#include <cerrno>
#include <cstdlib>

namespace idmint::host_sim {
namespace {

std::string text_of(const tagSTRING_ITEM& item) {
  return item.length == 0 || item.text == nullptr ? std::string()
                                                  : std::string(item.text, item.length);
}

std::string service_key(REFIID iid) {
  return std::string(reinterpret_cast<const char*>(&iid), sizeof(IID));
}

}  // namespace

HRESULT settings_reader::get_int(const tagSTRING_ITEM& section, const tagSTRING_ITEM& key,
                                 LONG* value) const {
  if (value == nullptr) return E_POINTER;
  const std::optional<std::string> text = file_.find(text_of(section), text_of(key));
  if (!text || text->empty()) return E_INVALIDARG;
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(text->c_str(), &end, 0);
  // Values up to 2^32 - 1 are accepted and handed over as their 32-bit form.
  if (errno != 0 || *end != '\0' || number < -2147483648LL || number > 4294967295LL) {
    return E_INVALIDARG;
  }
  *value = static_cast<LONG>(static_cast<std::uint32_t>(number));
  return S_OK;
}

HRESULT settings_reader::get_string(const tagSTRING_ITEM& section, const tagSTRING_ITEM& key,
                                    IStringSetter* receiver) const {
  if (receiver == nullptr) return E_POINTER;
  const std::optional<std::string> text = file_.find(text_of(section), text_of(key));
  if (!text) return E_INVALIDARG;
  receiver->SetString(static_cast<ULONG>(text->size()), text->c_str());
  return S_OK;
}

HRESULT host_setting::GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key, LONG* value) {
  return reader_.get_int(section, key, value);
}
HRESULT host_setting::GetBool(tagSTRING_ITEM section, tagSTRING_ITEM key, LONG* value) {
  return reader_.get_int(section, key, value);
}
HRESULT host_setting::GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                IStringSetter* receiver) {
  return reader_.get_string(section, key, receiver);
}
HRESULT host_stat_data::GetInt(tagSTRING_ITEM section, tagSTRING_ITEM key, LONG* value) {
  return reader_.get_int(section, key, value);
}
HRESULT host_stat_data::GetString(tagSTRING_ITEM section, tagSTRING_ITEM key,
                                  IStringSetter* receiver) {
  return reader_.get_string(section, key, receiver);
}

download_host::download_host(const settings_file& file)
    : stack_object(IID_IUnknown), setting(file), stat_data(file) {}

download_host::~download_host() {
  for (auto& service : services_) service.second->Release();
}

HRESULT download_host::RegisterInterface(REFIID iid, IUnknown* object) {
  if (object == nullptr) return E_POINTER;
  object->AddRef();
  IUnknown*& slot = services_[service_key(iid)];
  if (slot != nullptr) slot->Release();
  slot = object;
  return S_OK;
}

HRESULT download_host::UnregisterInterface(REFIID iid) {
  const auto found = services_.find(service_key(iid));
  if (found == services_.end()) return S_FALSE;
  found->second->Release();
  services_.erase(found);
  return S_OK;
}

HRESULT download_host::GetInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (IsEqualIID(iid, IID_IHostSetting)) return setting.QueryInterface(iid, object);
  if (IsEqualIID(iid, IID_IHostStatData)) return stat_data.QueryInterface(iid, object);
  return E_NOINTERFACE;
}

IUnknown* download_host::registered(REFIID iid) const {
  const auto found = services_.find(service_key(iid));
  if (found == services_.end()) return nullptr;
  found->second->AddRef();
  return found->second;
}

}  // namespace idmint::host_sim
