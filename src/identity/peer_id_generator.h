// The process-wide composer and cache of this installation's peer identifier.
//
// Every identifier it hands out is exactly 16 characters: twelve hexadecimal
// digits of the identity bytes, the installation product code, the release
// character; anything else becomes "0000000000000000".
//
// Lifetime: the generator and the host readers (g_setting, g_stat_data) are
// shared objects. g_peer_id_generator holds one use of the generator from its
// creation to release_peer_id_generator(); a caller that goes on using it
// holds a peer_id_generator_ref, and a composition holds the readers it reads
// through in a host_readers, all taken under g_peer_id_lock. A release, on
// another thread or from inside a host callback, gives up only its own use;
// the last user frees.
//
// Creation is one step under the lock. A call that the host makes into the
// module while this thread is building the generator or a reader finds it
// under way: it creates nothing and composes without the host.
#pragma once

#include "host/setting.h"
#include "host/stat_data.h"
#include "identity/mutex.h"
#include "identity/product_code.h"
#include "runtime/allocation.h"
#include "runtime/shared_object.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace idmint {

inline constexpr std::size_t peer_id_length = 16;

// A composed identifier in place: always peer_id_length characters, no zero.
using peer_id_text = std::array<char, peer_id_length>;

// The readers one composition reads the host through, held for its length;
// an empty one means no host read of that kind.
struct host_readers {
  counted_ref<stat_data> filters;
  counted_ref<setting> settings;
};

// The attached host's readers; the caller holds g_peer_id_lock.
host_readers share_host_readers();

class peer_id_generator : public shared_object {
 public:
  // Composes the identifier once with host and caches it.
  explicit peer_id_generator(const host_readers& host);

  // A fresh composition; the cached identifier is not touched. Without
  // readers it reads the attached host's.
  narrow_string compose_peer_id();
  narrow_string compose_peer_id(const host_readers& host);
  // The same into `peer_id`, taking no storage of its own.
  void compose_peer_id(const host_readers& host, peer_id_text& peer_id);
  narrow_string cached_peer_id() const;
  // The cached identifier in place; it never changes for the object's life.
  const narrow_string& cached_peer_id_text() const { return peer_id; }

  void set_release_id(std::uint32_t release);
  // One character for the stored release number, which it uses up.
  narrow_string release_char();

 private:
  friend void compose_peer_id_without_host(std::uint32_t release, peer_id_text& peer_id,
                                           product_code_found* code);
  static void compose(std::uint32_t release, const host_readers& host, peer_id_text& peer_id,
                      product_code_found& code);
  // With release 0, the host's number through host when there is one.
  static char release_symbol(std::uint32_t release_id, const setting* host);

  std::uint32_t release_id = 0;
  narrow_string peer_id;
};

using peer_id_generator_ref = counted_ref<peer_id_generator>;

extern std::atomic<peer_id_generator*> g_peer_id_generator;
extern mutex g_peer_id_lock;

// The generator, created (and composing) under g_peer_id_lock on first use;
// null when no storage could be had, or while this thread is building it or
// a reader. The caller must not use the pointer after a
// release_peer_id_generator() unless it holds the lock or a ref.
peer_id_generator* get_peer_id_generator();

// As get_peer_id_generator(), pinned. Empty when no storage could be had or
// while this thread builds a shared object; under_way, when given, tells the
// second from the first.
peer_id_generator_ref acquire_peer_id_generator(bool* under_way = nullptr);

// Stores release in the generator, creating it first if there is none, and
// composes with it, the two as one step under g_peer_id_lock so that no other
// thread's number comes in between. While this thread builds a shared object
// it composes without the host and without a generator. False, peer_id
// untouched, when no storage for the generator could be had.
bool compose_peer_id_with_release(std::uint32_t release, peer_id_text& peer_id);

// A composition with release as its number that makes no host read.
narrow_string compose_peer_id_without_host(std::uint32_t release);
// The same in place; `code`, when given, receives what the product code
// read found, so a caller need not read the file again.
void compose_peer_id_without_host(std::uint32_t release, peer_id_text& peer_id,
                                  product_code_found* code = nullptr);

// Drops the process-wide use and clears the pointer.
void release_peer_id_generator();

// Clears g_setting and g_stat_data and drops their uses; a composition that
// still reads through a reader keeps it until it ends.
void release_host_readers();

}  // namespace idmint
