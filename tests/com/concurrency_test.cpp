// Several threads on the module at once, through the built module file.
#include "com/loaded_module.h"
#include "com/peer_id_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace idmint::test {
namespace {

// Lets all threads start their work together.
class start_line {
 public:
  explicit start_line(int count) : waiting_(count) {}
  void arrive_and_wait() {
    waiting_.fetch_sub(1);
    while (waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> waiting_;
};

class concurrency_test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(module.ready()) << module.path(); }
  loaded_module module;
};

TEST_F(concurrency_test, first_requests_share_one_class_object) {
  constexpr int threads = 8;
  for (const CLSID* clsid : {&CLSID_CtPeerId, &CLSID_DownloadLibPlugin}) {
    std::vector<IClassFactory*> got(threads, nullptr);
    start_line start(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
      workers.emplace_back([&, i] {
        start.arrive_and_wait();
        got[i] = module.factory(*clsid);
      });
    }
    for (std::thread& t : workers) t.join();
    for (int i = 0; i < threads; ++i) {
      ASSERT_NE(got[i], nullptr) << "thread " << i;
      EXPECT_EQ(got[i], got[0]) << "thread " << i;
    }
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
    for (IClassFactory* f : got) f->Release();
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  }
}

// Each query object's release number reaches its own composition: another
// thread's number never slips in between storing and composing.
TEST_F(concurrency_test, query_objects_keep_their_release_numbers) {
  const struct {
    ULONG release;
    char last;
  } rows[] = {{1, '2'}, {200, 'A'}, {0xFFFFFFFFu, 'Y'}, {32, '8'}};
  constexpr int calls = 40;
  std::vector<std::string> wrong[std::size(rows)];
  start_line start(static_cast<int>(std::size(rows)));
  std::vector<std::thread> workers;
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    workers.emplace_back([&, r] {
      auto* query = module.create<ICtPeerId>(CLSID_CtPeerId, IID_ICtPeerId);
      start.arrive_and_wait();
      for (int i = 0; query != nullptr && i < calls; ++i) {
        BYTE buffer[16];
        ULONG length = sizeof buffer;
        const HRESULT hr = query->GetPeerId(rows[r].release, buffer, &length);
        const std::string text(reinterpret_cast<const char*>(buffer), hr == S_OK ? length : 0);
        if (hr != S_OK || !is_peer_id(text) || text.back() != rows[r].last)
          wrong[r].push_back(text);
      }
      if (query == nullptr) {
        wrong[r].push_back("<no object>");
      } else {
        query->Release();
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    EXPECT_TRUE(wrong[r].empty()) << "release " << rows[r].release << ": " << wrong[r].size()
                                  << " wrong, first \"" << (wrong[r].empty() ? "" : wrong[r][0])
                                  << '"';
  }
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace idmint::test
