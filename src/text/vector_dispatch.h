// The table of vector paths a utility uses, chosen by the processor's
// features as the platform seam reports them: on the first call, and again
// whenever reread() is called (after a test narrowed the features).
#pragma once

#include "platform/syscalls.h"

#include <atomic>
#include <cstdint>

namespace idmint {

template <typename Paths>
class vector_dispatch {
 public:
  using chooser = const Paths& (*)(std::uint32_t features);

  constexpr explicit vector_dispatch(chooser choose) : choose_(choose) {}

  const Paths& paths() {
    const Paths* chosen = chosen_.load(std::memory_order_acquire);
    return chosen != nullptr ? *chosen : reread();
  }

  // Threads that race here choose the same table, so either store may win.
  const Paths& reread() {
    const Paths& chosen = choose_(platform::syscalls().processor_features());
    chosen_.store(&chosen, std::memory_order_release);
    return chosen;
  }

 private:
  chooser choose_;
  std::atomic<const Paths*> chosen_{nullptr};
};

}  // namespace idmint
