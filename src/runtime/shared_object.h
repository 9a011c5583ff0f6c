// Process-wide objects shared by counted users: whoever goes on using one
// after the lock that publishes it is released holds a counted_ref, and the
// last user to go deletes it.
#pragma once

#include <atomic>
#include <cstdint>

namespace idmint {

class shared_object {
 public:
  shared_object(const shared_object&) = delete;
  shared_object& operator=(const shared_object&) = delete;

  void add_user() noexcept { users_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last user goes.
  void release_user() noexcept {
    if (users_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  // The creator holds the first use.
  shared_object() = default;
  virtual ~shared_object() = default;

 private:
  std::atomic<std::uint32_t> users_{1};
};

// One use of a shared object, given back on every way out of its scope.
template <typename T>
class counted_ref {
 public:
  counted_ref() = default;
  ~counted_ref() { reset(); }
  counted_ref(const counted_ref&) = delete;
  counted_ref& operator=(const counted_ref&) = delete;
  counted_ref(counted_ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  counted_ref& operator=(counted_ref&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }

  // A use of its own on object, which may be null; the caller keeps object
  // alive meanwhile (normally by holding the lock that publishes it).
  static counted_ref share(T* object) noexcept {
    if (object != nullptr) object->add_user();
    return counted_ref(object);
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() noexcept {
    if (object_ != nullptr) {
      T* held = object_;
      object_ = nullptr;
      held->release_user();
    }
  }

 private:
  explicit counted_ref(T* object) : object_(object) {}
  T* object_ = nullptr;
};

}  // namespace idmint
