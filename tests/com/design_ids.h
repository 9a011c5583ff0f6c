// The identifiers and result codes of the design as its text spells them,
// read here and not taken from the module's header: a wrong byte in the
// header, or in what the module does with it, shows against these.
#pragma once

#include "platform/system_types.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace idmint::test::design {

// A GUID from its braced registry text, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
inline GUID guid(const char* text) {
  const std::string digits = std::string(text + 1, 8) + std::string(text + 10, 4) +
                             std::string(text + 15, 4) + std::string(text + 20, 4) +
                             std::string(text + 25, 12);
  auto field = [&digits](std::size_t at, std::size_t count) {
    return static_cast<std::uint32_t>(std::strtoul(digits.substr(at, count).c_str(), nullptr, 16));
  };
  GUID value;
  value.Data1 = field(0, 8);
  value.Data2 = static_cast<WORD>(field(8, 4));
  value.Data3 = static_cast<WORD>(field(12, 4));
  for (std::size_t i = 0; i < 8; ++i) value.Data4[i] = static_cast<BYTE>(field(16 + 2 * i, 2));
  return value;
}

inline const GUID LIBID_idmint = guid("{3E618540-AFE5-4DFC-B440-1A760323133B}");
inline const GUID CLSID_CtPeerId = guid("{5D72951E-2B86-41B9-835F-464346928269}");
inline const GUID CLSID_DownloadLibPlugin = guid("{A76C153F-836B-489B-A333-930A7F22A1D4}");
inline const GUID IID_ICtPeerId = guid("{66BA7D1B-D4A3-4CBB-A7AA-9A385149C2A5}");
inline const GUID IID_IDownloadLibPlugin = guid("{D2D3CA33-E582-49E9-83D8-A7CBAC3BB187}");
inline const GUID IID_IDownloadLibPeerId = guid("{FEBBC3B4-32CE-4B63-927B-95D8212DA092}");
inline const GUID IID_IHostStatData = guid("{2C0AB158-B601-46DD-B00A-CE3A3040EB67}");
inline const GUID IID_IHostSetting = guid("{30A29138-545F-4CFA-BC75-94352DA5A566}");
inline const GUID IID_IStringSetter = guid("{83A323B1-3B99-496F-91BE-5786FC213443}");
inline const GUID IID_IStringArraySetter = guid("{93526DD3-B4DB-4B1B-AAF9-41028E847426}");
inline const GUID IID_IUnknown = guid("{00000000-0000-0000-C000-000000000046}");
inline const GUID IID_IClassFactory = guid("{00000001-0000-0000-C000-000000000046}");

// The result codes, named in lower case as the system's names are macros.
inline constexpr HRESULT s_ok = 0;
inline constexpr HRESULT s_false = 1;
inline constexpr HRESULT e_nointerface = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT e_pointer = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT e_outofmemory = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT class_e_noaggregation = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT class_e_classnotavailable = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT type_e_buffertoosmall = static_cast<HRESULT>(0x80028016u);
// ERROR_RESOURCE_TYPE_NOT_FOUND (1813) as a result: the registration entry points.
inline constexpr HRESULT registration_failure = static_cast<HRESULT>(0x80070715u);

}  // namespace idmint::test::design
