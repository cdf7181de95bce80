/*
 * Checks plat::run_work, which spreads numbered items over worker threads and takes two optional
 * callbacks: one receives finished items in index order, the other is asked whether to stop.
 * Either callback can end the job early, and run_work then returns false. The tests also cover
 * exceptions from items, jobs nested inside items and the choice of the thread count. Timing tests
 * rely on items that sleep, so their limits leave wide margins.
 */
#include "platform/work_pool.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Items of uneven length, so that they finish out of their order.
void Uneven(int i) { std::this_thread::sleep_for(std::chrono::microseconds(((i * 7919) % 13) * 100)); }

TEST(WorkPool, EveryItemRunsOnceAndIsFinishedInItsOrder) {
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    constexpr int kItems = 200;
    std::vector<int> result(kItems, 0);
    // Filled by the finished callback without a lock, so those calls must not overlap.
    std::vector<int> order;
    std::mutex m;
    std::set<int> workers;
    const bool done = plat::run_work(
        kItems, threads,
        [&](int i, int worker) {
          Uneven(i);
          // Adding instead of assigning exposes a second run: item 3 would hold 18, not 9. No lock
          // is needed, as each item has its own element; the set below is shared and needs one.
          result[static_cast<std::size_t>(i)] += i * i;
          std::lock_guard<std::mutex> l(m);
          workers.insert(worker);
        },
        {[&](int i) {
           // Each item is complete when it is handed over.
           EXPECT_EQ(result[static_cast<std::size_t>(i)], i * i);
           order.push_back(i);
           return true;
         },
         nullptr});
    EXPECT_TRUE(done);
    // Fatal on a mismatch, because the loop below indexes order up to kItems.
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kItems));
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    for (int w : workers) EXPECT_TRUE(w >= 0 && w < threads);
    if (threads == 1) {
      EXPECT_EQ(workers, std::set<int>{0});
    }
  }
}

TEST(WorkPool, AStopRequestEndsEveryWorkerPromptly) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::atomic<int> begun{0}, ended_early{0};
    std::atomic<bool> esc{false};
    const auto t0 = std::chrono::steady_clock::now();
    const bool done = plat::run_work(
        1000, threads,
        [&](int, int) {
          ++begun;
          // A long item that looks for the stop as it goes.
          const auto until = std::chrono::steady_clock::now() + 2s;
          while (std::chrono::steady_clock::now() < until) {
            if (plat::work_stopping()) {
              ++ended_early;
              return;
            }
            std::this_thread::sleep_for(100us);
          }
        },
        {nullptr, [&] {
           // Asks for the stop after 50 ms, long before an item's 2 s are over.
           if (std::chrono::steady_clock::now() - t0 > 50ms) esc = true;
           return esc.load();
         }});
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE(done);
    EXPECT_TRUE(esc);
    EXPECT_LT(took, 1s);  // no item ran its 2 s out
    // No worker gets past its first item before the stop, so at most one item per thread has
    // begun. The next check shows that each of them left through work_stopping.
    EXPECT_LE(begun.load(), threads);
    EXPECT_EQ(ended_early.load(), begun.load());
  }
}

TEST(WorkPool, FinishedReturningFalseStopsTheJob) {
  std::atomic<int> ran{0};
  int handed = 0;
  const bool done = plat::run_work(
      10000, 4,
      [&](int, int) {
        ++ran;
        std::this_thread::sleep_for(100us);
      },
      {[&](int i) {
         ++handed;
         // Item 9 is the first to return false, so items 0 to 9 are handed over, ten calls in all.
         return i < 9;
       },
       nullptr});
  EXPECT_FALSE(done);
  EXPECT_EQ(handed, 10);
  // Workers may run ahead of the handover, so the exact number is open; it must only fall short of
  // the whole job.
  EXPECT_LT(ran.load(), 10000);
}

TEST(WorkPool, AnItemsExceptionIsThrownInTheCallingThread) {
  // With one thread as well as several, the exception has to come out of run_work itself.
  for (int threads : {1, 3}) {
    EXPECT_THROW(plat::run_work(50, threads,
                                [](int i, int) {
                                  if (i == 17) throw std::runtime_error("item 17");
                                }),
                 std::runtime_error);
  }
  // The pool serves the next job as before.
  std::atomic<int> ran{0};
  EXPECT_TRUE(plat::run_work(20, 3, [&](int, int) { ++ran; }));
  EXPECT_EQ(ran.load(), 20);
}

TEST(WorkPool, AJobStartedInsideAnItemRunsInItsThread) {
  std::atomic<int> inner{0};
  EXPECT_TRUE(plat::run_work(8, 4, [&](int, int) {
    EXPECT_TRUE(plat::in_work_item());
    const std::thread::id self = std::this_thread::get_id();
    // Asks for 4 threads, yet must stay on the current one as worker 0. Eight outer items with
    // five inner ones each give the 40 checked below.
    plat::run_work(5, 4, [&](int, int worker) {
      EXPECT_EQ(worker, 0);
      EXPECT_EQ(std::this_thread::get_id(), self);
      ++inner;
    });
  }));
  EXPECT_EQ(inner.load(), 40);
  EXPECT_FALSE(plat::in_work_item());
  EXPECT_FALSE(plat::work_stopping());
}

TEST(WorkPool, ThreadCountComesFromTheEnvironmentThenTheSettingThenTheMachine) {
  const char* kept = std::getenv("ZOR_THREADS");
  // Copied because changing the environment may invalidate the pointer that getenv returned.
  const std::string before = kept ? kept : "";
  unsetenv("ZOR_THREADS");
  EXPECT_EQ(plat::work_thread_count(3), 3);
  const unsigned hw = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown; one thread is expected then.
  EXPECT_EQ(plat::work_thread_count(0), hw ? static_cast<int>(hw) : 1);
  setenv("ZOR_THREADS", "1", 1);
  EXPECT_EQ(plat::work_thread_count(3), 1);
  // Zero, no number, too large a number and a number with trailing text are each ignored in favour
  // of the setting.
  for (const char* bad : {"0", "abc", "9999", "2x"}) {
    setenv("ZOR_THREADS", bad, 1);
    EXPECT_EQ(plat::work_thread_count(5), 5) << bad;
  }
  // An unset variable is removed again rather than set to an empty text, so later tests find the
  // environment as it was.
  if (kept)
    setenv("ZOR_THREADS", before.c_str(), 1);
  else
    unsetenv("ZOR_THREADS");
}

}  // namespace
