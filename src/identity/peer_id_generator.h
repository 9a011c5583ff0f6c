// The process-wide composer and cache of this installation's peer identifier.
//
// Every identifier it hands out is exactly 16 characters: twelve hexadecimal
// digits of the identity bytes, the installation product code, the release
// character; anything else becomes "0000000000000000".
//
// Lifetime: g_peer_id_generator owns one reference from the first
// get_peer_id_generator() to release_peer_id_generator(). A caller that goes
// on using the object outside g_peer_id_lock holds a peer_id_generator_ref,
// which keeps it alive after a release on another thread; the object is
// destroyed when the last reference goes.
#pragma once

#include "identity/mutex.h"
#include "runtime/allocation.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace idmint {

inline constexpr std::size_t peer_id_length = 16;

class peer_id_generator {
 public:
  // Composes the identifier once and caches it.
  peer_id_generator();
  virtual ~peer_id_generator() = default;
  peer_id_generator(const peer_id_generator&) = delete;
  peer_id_generator& operator=(const peer_id_generator&) = delete;

  // A fresh composition; the cached identifier is not touched.
  narrow_string compose_peer_id();
  narrow_string cached_peer_id() const;
  // The cached identifier in place; it never changes for the object's life.
  const narrow_string& cached_peer_id_text() const { return peer_id; }

  void set_release_id(std::uint32_t release);
  // One character for the stored release number, which it uses up.
  narrow_string release_char();

  void add_user() { users_.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the object when the last user goes.
  void release_user();

 private:
  std::uint32_t release_id = 0;
  narrow_string peer_id;
  std::atomic<std::uint32_t> users_{1};
};

// Pins a generator for as long as it lives.
class peer_id_generator_ref {
 public:
  peer_id_generator_ref() = default;
  ~peer_id_generator_ref() { reset(); }
  peer_id_generator_ref(const peer_id_generator_ref&) = delete;
  peer_id_generator_ref& operator=(const peer_id_generator_ref&) = delete;
  peer_id_generator_ref(peer_id_generator_ref&& other) noexcept : generator_(other.generator_) {
    other.generator_ = nullptr;
  }
  peer_id_generator_ref& operator=(peer_id_generator_ref&& other) noexcept;

  peer_id_generator* get() const { return generator_; }
  peer_id_generator* operator->() const { return generator_; }
  explicit operator bool() const { return generator_ != nullptr; }
  void reset();

 private:
  friend peer_id_generator_ref acquire_peer_id_generator();
  explicit peer_id_generator_ref(peer_id_generator* g) : generator_(g) {}
  peer_id_generator* generator_ = nullptr;
};

extern std::atomic<peer_id_generator*> g_peer_id_generator;
extern mutex g_peer_id_lock;

// The generator, created (and composing) under g_peer_id_lock on first use;
// null when no storage could be had. The caller must not use the pointer
// after a release_peer_id_generator() unless it holds the lock or a ref.
peer_id_generator* get_peer_id_generator();

// As get_peer_id_generator(), pinned; empty when no storage could be had.
peer_id_generator_ref acquire_peer_id_generator();

// Stores release in the generator, creating it first if there is none, and
// composes with it, the two as one step under g_peer_id_lock so that no other
// thread's number comes in between. False, peer_id untouched, when no
// storage for the generator could be had.
bool compose_peer_id_with_release(std::uint32_t release, narrow_string& peer_id);

// Drops the process-wide reference and clears the pointer.
void release_peer_id_generator();

}  // namespace idmint
