#include "system/error_result.h"

namespace idmint {

HRESULT hresult_from_error_code(DWORD code) {
  const auto as_result = static_cast<HRESULT>(code);
  if (as_result > 0) return static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
  if (as_result == 0) return E_FAIL;
  return as_result;
}

}  // namespace idmint
