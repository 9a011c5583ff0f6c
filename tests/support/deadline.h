// A time limit of its own for a test that opens files another account can
// plant: when the scope has not ended in time, the process stops with a
// report, so a call that blocks on a FIFO or a lock fails in seconds rather
// than at CTest's timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace idmint::test {

class deadline {
 public:
  explicit deadline(int seconds)
      : watcher_([this, seconds] {
          std::unique_lock<std::mutex> hold(lock_);
          if (!ended_.wait_for(hold, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "still running after %d s: a call blocked\n", seconds);
            std::fflush(stderr);
            std::abort();
          }
        }) {}
  ~deadline() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    ended_.notify_one();
    watcher_.join();
  }
  deadline(const deadline&) = delete;
  deadline& operator=(const deadline&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace idmint::test
