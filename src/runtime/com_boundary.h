// The last line of every COM method that can meet an exception: no exception
// crosses into the caller.
#pragma once

#include "platform/system_types.h"

#include <new>
#include <stdexcept>

namespace idmint {

// The result of work(), or E_OUTOFMEMORY when storage ran out (a request too
// large for the platform's strings included), E_FAIL for anything else.
template <typename Work>
HRESULT com_boundary(Work&& work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace idmint
