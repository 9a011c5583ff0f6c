#include "identity/peer_id_generator.h"

#include "host/reader_build.h"
#include "identity/address_selection.h"
#include "identity/product_code.h"
#include "text/numbers/hex_text.h"

#include <cstring>
#include <new>
#include <tuple>

namespace idmint {

// Constructed when the module is loaded, before any entry point can run.
mutex g_peer_id_lock;
std::atomic<peer_id_generator*> g_peer_id_generator{nullptr};

namespace {

// Constant-initialised, so it is readable before and after every static
// object of the module.
std::atomic<bool> g_peer_id_lock_destroyed{false};

// Defined after the lock in the same file, so destroyed just before it. When
// a POSIX process exits with the module still loaded, the static objects go
// before the loader's unload step runs; that step must not lock then.
struct peer_id_lock_watch {
  ~peer_id_lock_watch() { g_peer_id_lock_destroyed.store(true, std::memory_order_release); }
} g_peer_id_lock_watch;

// Guarded by g_peer_id_lock: true while this thread constructs the generator.
bool g_generator_under_way = false;

// While the lock is held, only the thread that holds it can see this true.
bool building_under_way() {
  return g_generator_under_way || reader_build_under_way();
}

host_readers locked_host_readers() {
  lock_guard guard(g_peer_id_lock);
  return share_host_readers();
}

}  // namespace

host_readers share_host_readers() {
  return host_readers{counted_ref<stat_data>::share(g_stat_data),
                      counted_ref<setting>::share(g_setting)};
}

namespace {

narrow_string text_of(const peer_id_text& peer_id) {
  return narrow_string(peer_id.data(), peer_id.size());
}

}  // namespace

peer_id_generator::peer_id_generator(const host_readers& host) {
  peer_id_text text;
  compose_peer_id(host, text);
  peer_id = text_of(text);
}

narrow_string peer_id_generator::compose_peer_id() {
  return compose_peer_id(locked_host_readers());
}

narrow_string peer_id_generator::compose_peer_id(const host_readers& host) {
  peer_id_text text;
  compose_peer_id(host, text);
  return text_of(text);
}

void peer_id_generator::compose_peer_id(const host_readers& host, peer_id_text& peer_id) {
  // Taken before the host is called: a nested query's number cannot take
  // its place.
  const std::uint32_t release = release_id;
  release_id = 0;
  product_code_found code;
  compose(release, host, peer_id, code);
}

void peer_id_generator::compose(std::uint32_t release, const host_readers& host,
                                peer_id_text& peer_id, product_code_found& code) {
  identity_bytes bytes;
  if (!read_adapter_address(bytes, host.filters.get()) && !volume_serial_address(bytes)) {
    bytes.fill(0xFF);
  }

  read_product_code(code);
  const char symbol = release_symbol(release, host.settings.get());

  constexpr std::size_t code_length = peer_id_length - 2 * std::tuple_size_v<identity_bytes> - 1;
  if (code.length != code_length) {
    peer_id.fill('0');
    return;
  }
  char* out = peer_id.data();
  static_assert(std::tuple_size_v<identity_bytes> == 6, "an address is six bytes");
  put_hex6(bytes.data(), out);
  std::memcpy(out + 2 * bytes.size(), code.code, code_length);
  peer_id[peer_id_length - 1] = symbol;
}

narrow_string peer_id_generator::cached_peer_id() const {
  return peer_id;
}

void peer_id_generator::set_release_id(std::uint32_t release) {
  release_id = release;
}

narrow_string peer_id_generator::release_char() {
  const std::uint32_t release = release_id;
  release_id = 0;
  return narrow_string(1, release_symbol(release, locked_host_readers().settings.get()));
}

char peer_id_generator::release_symbol(std::uint32_t release_id, const setting* host) {
  if (release_id == 0 && host != nullptr) {
    release_id = static_cast<std::uint32_t>(host->get_product_release_id());
  }

  // The number is used up while its significant bits are counted, so the
  // next composition sees only a number stored after this one.
  unsigned bits = 0;
  while (release_id != 0) {
    release_id >>= 1;
    ++bits;
  }

  // 1-6, then 8 and 9 (7 is never used), then A-Y.
  char symbol;
  if (bits <= 5) {
    symbol = static_cast<char>('1' + bits);
  } else if (bits <= 7) {
    symbol = static_cast<char>('2' + bits);
  } else {
    symbol = static_cast<char>('9' + bits);
  }
  return symbol;
}

void compose_peer_id_without_host(std::uint32_t release, peer_id_text& peer_id,
                                  product_code_found* code) {
  product_code_found own;
  peer_id_generator::compose(release, host_readers{}, peer_id, code != nullptr ? *code : own);
}

narrow_string compose_peer_id_without_host(std::uint32_t release) {
  peer_id_text text;
  compose_peer_id_without_host(release, text);
  return text_of(text);
}

namespace {

// Unsets the construction mark on every way out, an exception included.
struct generator_build_scope {
  generator_build_scope() { g_generator_under_way = true; }
  ~generator_build_scope() { g_generator_under_way = false; }
  generator_build_scope(const generator_build_scope&) = delete;
  generator_build_scope& operator=(const generator_build_scope&) = delete;
};

// The caller holds g_peer_id_lock and builds nothing else. A constructor that
// throws frees the storage and leaves the pointer null; the guard in the
// caller unlocks. The use is taken before the readers' are given back: a last
// one calls the host, which may detach and so release the generator.
peer_id_generator_ref current_or_new_generator() {
  peer_id_generator* generator = g_peer_id_generator.load(std::memory_order_relaxed);
  if (generator != nullptr) return peer_id_generator_ref::share(generator);
  const host_readers host = share_host_readers();
  {
    generator_build_scope scope;
    generator = new (std::nothrow) peer_id_generator(host);
  }
  // Nested calls found the construction under way and built none.
  g_peer_id_generator.store(generator, std::memory_order_release);
  return peer_id_generator_ref::share(generator);
}

}  // namespace

peer_id_generator* get_peer_id_generator() {
  lock_guard guard(g_peer_id_lock);
  if (building_under_way()) return nullptr;
  return current_or_new_generator().get();
}

peer_id_generator_ref acquire_peer_id_generator(bool* under_way) {
  lock_guard guard(g_peer_id_lock);
  const bool building = building_under_way();
  if (under_way != nullptr) *under_way = building;
  if (building) return peer_id_generator_ref();
  return current_or_new_generator();
}

bool compose_peer_id_with_release(std::uint32_t release, peer_id_text& peer_id) {
  // Declared before the guard: the uses go after the lock, so a last one
  // releases the host's interfaces outside it.
  host_readers host;
  peer_id_generator_ref created;
  lock_guard guard(g_peer_id_lock);
  if (building_under_way()) {
    compose_peer_id_without_host(release, peer_id);
    return true;
  }
  // An existing generator needs no use of its own: the lock keeps it until
  // its number is taken, which comes before any host call, and the
  // composition does not touch it after that.
  peer_id_generator* generator = g_peer_id_generator.load(std::memory_order_relaxed);
  if (generator == nullptr) {
    created = current_or_new_generator();
    generator = created.get();
    if (generator == nullptr) return false;
  }
  host = share_host_readers();
  generator->set_release_id(release);
  generator->compose_peer_id(host, peer_id);
  return true;
}

void release_peer_id_generator() {
  // The process is ending and the lock is gone: the memory goes with it.
  if (g_peer_id_lock_destroyed.load(std::memory_order_acquire)) return;
  lock_guard guard(g_peer_id_lock);
  peer_id_generator* generator = g_peer_id_generator.exchange(nullptr, std::memory_order_acq_rel);
  if (generator != nullptr) generator->release_user();
}

void release_host_readers() {
  // The process is ending: the host's objects may be gone before the module.
  if (g_peer_id_lock_destroyed.load(std::memory_order_acquire)) return;
  lock_guard guard(g_peer_id_lock);
  release_setting();
  release_stat_data();
}

}  // namespace idmint
