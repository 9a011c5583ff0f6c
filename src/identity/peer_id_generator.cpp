#include "identity/peer_id_generator.h"

#include "host/setting.h"
#include "identity/address_selection.h"
#include "identity/product_code.h"
#include "text/numbers/hex_text.h"

#include <new>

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

constexpr std::size_t identity_byte_count = 6;

}  // namespace

peer_id_generator::peer_id_generator() {
  peer_id = compose_peer_id();
}

narrow_string peer_id_generator::compose_peer_id() {
  narrow_string bytes;
  if (!read_adapter_address(bytes) && !volume_serial_address(bytes)) {
    bytes.assign(identity_byte_count, static_cast<char>(0xFF));
  }

  narrow_string result;
  result.reserve(peer_id_length);
  for (const char byte : bytes) result += byte_to_hex(static_cast<unsigned char>(byte));
  result += read_product_code();
  result += release_char();

  if (result.size() != peer_id_length) result.assign(peer_id_length, '0');
  return result;
}

narrow_string peer_id_generator::cached_peer_id() const {
  return peer_id;
}

void peer_id_generator::set_release_id(std::uint32_t release) {
  release_id = release;
}

narrow_string peer_id_generator::release_char() {
  if (release_id == 0 && g_setting != nullptr) {
    release_id = static_cast<std::uint32_t>(g_setting->get_product_release_id());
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
  return narrow_string(1, symbol);
}

void peer_id_generator::release_user() {
  if (users_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

peer_id_generator_ref& peer_id_generator_ref::operator=(peer_id_generator_ref&& other) noexcept {
  if (this != &other) {
    reset();
    generator_ = other.generator_;
    other.generator_ = nullptr;
  }
  return *this;
}

void peer_id_generator_ref::reset() {
  if (generator_ != nullptr) {
    generator_->release_user();
    generator_ = nullptr;
  }
}

namespace {

// The caller holds g_peer_id_lock. A constructor that throws frees the
// storage and leaves the pointer null; the guard in the caller unlocks.
peer_id_generator* current_or_new_generator() {
  peer_id_generator* generator = g_peer_id_generator.load(std::memory_order_relaxed);
  if (generator == nullptr) {
    generator = new (std::nothrow) peer_id_generator();
    g_peer_id_generator.store(generator, std::memory_order_release);
  }
  return generator;
}

}  // namespace

peer_id_generator* get_peer_id_generator() {
  lock_guard guard(g_peer_id_lock);
  return current_or_new_generator();
}

peer_id_generator_ref acquire_peer_id_generator() {
  lock_guard guard(g_peer_id_lock);
  peer_id_generator* generator = current_or_new_generator();
  if (generator != nullptr) generator->add_user();
  return peer_id_generator_ref(generator);
}

bool compose_peer_id_with_release(std::uint32_t release, narrow_string& peer_id) {
  lock_guard guard(g_peer_id_lock);
  peer_id_generator* generator = current_or_new_generator();
  if (generator == nullptr) return false;
  generator->set_release_id(release);
  peer_id = generator->compose_peer_id();
  return true;
}

void release_peer_id_generator() {
  // The process is ending and the lock is gone: the memory goes with it.
  if (g_peer_id_lock_destroyed.load(std::memory_order_acquire)) return;
  lock_guard guard(g_peer_id_lock);
  peer_id_generator* generator = g_peer_id_generator.exchange(nullptr, std::memory_order_acq_rel);
  if (generator != nullptr) generator->release_user();
}

}  // namespace idmint
