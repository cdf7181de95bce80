/*
 * Checks events, threads and critical sections through the results of the wait calls. Most signals
 * are set beforehand and read with a zero timeout; where a second thread takes part, the waits are
 * bounded or rely on that thread's signal. Threads are waited on like events and keep their exit
 * code until the handle is closed.
 */
#include "platform/sync.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(Sync, AutoResetEventReleasesOneWaitAndResetsManualStaysSignalled) {
  HANDLE aut = CreateEventA(nullptr, FALSE, TRUE, nullptr);  // as the input events: auto-reset, signalled
  HANDLE man = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(aut, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(aut, 0), WAIT_TIMEOUT);  // the wait reset it
  SetEvent(man);
  EXPECT_EQ(WaitForSingleObject(man, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(man, 0), WAIT_OBJECT_0);
  ResetEvent(man);
  EXPECT_EQ(WaitForSingleObject(man, 0), WAIT_TIMEOUT);
  CloseHandle(aut);
  CloseHandle(man);
  // A closed handle fails the call, which differs from a timeout.
  EXPECT_EQ(WaitForSingleObject(aut, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(aut));
}

TEST(Sync, WaitTimesOutAfterItsTimeAndWakesOnSignalFromAnotherThread) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
  // The pause gives the wait below time to begin, so that it is woken and does not just find the
  // event set.
  HANDLE setter = plat::start_thread([e] {
    Sleep(10);
    SetEvent(e);
    return DWORD{5};
  });
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(setter, 5000), WAIT_OBJECT_0);  // a thread is signalled when it ends
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(setter, &code));
  EXPECT_EQ(code, 5u);
  CloseHandle(setter);
  CloseHandle(e);
}

TEST(Sync, WaitForMultipleAnyGivesTheIndexAllNeedsEvery) {
  // The first resets itself after a wait, the second stays set, which shows what each wait
  // consumed.
  HANDLE h[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  SetEvent(h[1]);
  EXPECT_EQ(WaitForMultipleObjects(2, h, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, h, TRUE, 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(h[1], 0), WAIT_OBJECT_0);  // the failed all-wait took nothing
  SetEvent(h[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, h, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(h[0], 0), WAIT_TIMEOUT);  // auto-reset consumed
  // One null handle fails the whole wait.
  HANDLE bad[2] = {h[0], nullptr};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  CloseHandle(h[0]);
  CloseHandle(h[1]);
}

TEST(Sync, SuspendedThreadRunsAfterResumeAndAnExceptionEndsOnlyTheThread) {
  std::atomic<bool> ran{false};
  DWORD id = 0;
  // CreateThread takes a plain function, so the lambda cannot capture; a static can be reached
  // without it.
  static std::atomic<bool>* flag = nullptr;
  flag = &ran;
  HANDLE t = CreateThread(nullptr, 0, [](void*) -> DWORD { *flag = true; return 0; }, nullptr, CREATE_SUSPENDED, &id);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
  EXPECT_FALSE(ran);
  ResumeThread(t);
  EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  CloseHandle(t);

  // The exception ends in a special exit code and a recorded message, not in the end of the
  // process.
  HANDLE bad = plat::start_thread([]() -> DWORD { throw std::runtime_error("no answer for dialog X"); });
  EXPECT_EQ(WaitForSingleObject(bad, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(bad, &code);
  EXPECT_EQ(code, ZOR_THREAD_FAILED);
  ASSERT_FALSE(plat::thread_failures().empty());
  EXPECT_NE(plat::thread_failures().back().find("no answer for dialog X"), std::string::npos);
  CloseHandle(bad);
}

TEST(Sync, CriticalSectionIsReentrantAndExclusive) {
  static CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the holder enters again
  // The value -1 tells a thread that never ran from one that was refused.
  std::atomic<int> other_got{-1};
  HANDLE t = plat::start_thread([&] {
    other_got = TryEnterCriticalSection(&cs);
    return DWORD{0};
  });
  WaitForSingleObject(t, 5000);
  EXPECT_EQ(other_got.load(), FALSE);
  // One leave for each enter; after a single one the workers would block until their wait runs
  // out.
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  // Not atomic, so only the lock protects it: 4 workers times 10000 gives 40000, and a lost
  // increment would show as less.
  static int counter = 0;
  HANDLE workers[4];
  for (auto& w : workers)
    w = plat::start_thread([] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
      }
      return DWORD{0};
    });
  EXPECT_EQ(WaitForMultipleObjects(4, workers, TRUE, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(counter, 40000);
  for (auto w : workers) CloseHandle(w);
  CloseHandle(t);
  DeleteCriticalSection(&cs);
}

}  // namespace
