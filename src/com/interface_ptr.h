// Holds one reference on a COM interface and releases it on every way out of
// its scope. Filled through put(), which hands out the address of the null
// pointer that a callee with an out argument writes to.
#pragma once

#include "platform/system_types.h"

namespace idmint {

template <typename T>
class interface_ptr {
 public:
  interface_ptr() = default;
  // A reference of its own on shared, which may be null.
  explicit interface_ptr(T* shared) : pointer_(shared) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ~interface_ptr() { reset(); }
  interface_ptr(const interface_ptr&) = delete;
  interface_ptr& operator=(const interface_ptr&) = delete;

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // Releases what is held; the callee then finds a null pointer.
  void** put() {
    reset();
    return reinterpret_cast<void**>(&pointer_);
  }

  void reset() {
    if (pointer_ != nullptr) {
      T* held = pointer_;
      pointer_ = nullptr;
      held->Release();
    }
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace idmint
