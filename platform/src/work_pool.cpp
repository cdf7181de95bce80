/*
 * Runs a counted set of items on a growing pool of threads and reports finished ones to the caller
 * in index order. run_work publishes a Job on its own stack, workers draw indexes from a shared
 * counter, and the calling thread waits, reports and asks whether to stop. Before it returns, the
 * job is detached and the workers inside it are waited for. Small or nested jobs run inline in the
 * calling thread instead, and a thread-local pointer tells an item which job it belongs to.
 */
#include "platform/work_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

namespace {

constexpr int kMostThreads = 256;
// How often the waiting thread looks at `stop` when no item finishes.
constexpr auto kPollPeriod = std::chrono::milliseconds(5);

// Pooled jobs set `item` and leave `calls` null; inline jobs do the reverse. work_stopping relies
// on that to decide whether it may call `stop` itself.
struct Job {
  int count = 0;
  int threads = 0;
  const std::function<void(int, int)>* item = nullptr;
  const WorkCalls* calls = nullptr;  // the items run in the calling thread
  std::atomic<int> next{0};
  std::atomic<bool> stopping{false};
  std::unique_ptr<std::atomic<bool>[]> done;
  std::atomic<int> running{0};  // workers inside the job
  std::mutex m;
  std::condition_variable cv;
  std::exception_ptr error;
  std::chrono::steady_clock::time_point polled{};
};

thread_local Job* t_job = nullptr;

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> l(m_);
      quit_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // One job at a time; the caller holds this while its job runs.
  std::mutex& job_lock() { return run_; }

  // Threads are added up to the largest count asked for so far and then kept. A new worker starts
  // with `seen` at 0 and the generation is at least 1 once the lock is released, so it picks up
  // this job at once.
  void start(Job* job) {
    {
      std::lock_guard<std::mutex> l(m_);
      while (static_cast<int>(threads_.size()) < job->threads) {
        const int id = static_cast<int>(threads_.size());
        threads_.emplace_back([this, id] { Loop(id); });
      }
      job_ = job;
      ++generation_;
    }
    cv_.notify_all();
  }

  // No worker takes the job after this; those inside it still run.
  void detach() {
    std::lock_guard<std::mutex> l(m_);
    job_ = nullptr;
  }

 private:
  void Loop(int id) {
    unsigned long seen = 0;
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> l(m_);
        // The generation is compared, not the job pointer, because two jobs on the stack can have
        // the same address.
        cv_.wait(l, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        job = job_;
        // A worker that woke after detach finds null. With 8 threads in the pool and a job for 3,
        // workers 3 to 7 go back to waiting.
        if (!job || id >= job->threads) continue;
        // Counted while m_ is held, so after detach a worker is either in `running` or will not
        // touch the job.
        job->running.fetch_add(1);
      }
      Work(job, id);
    }
  }

  static void Work(Job* job, int id) {
    t_job = job;
    while (!job->stopping.load()) {
      const int i = job->next.fetch_add(1);
      if (i >= job->count) break;
      try {
        (*job->item)(i, id);
      } catch (...) {
        std::lock_guard<std::mutex> l(job->m);
        if (!job->error) job->error = std::current_exception();
        job->stopping = true;
      }
      {
        // Set under the mutex so the waiting thread cannot test the flag, miss the notification
        // and then sleep.
        std::lock_guard<std::mutex> l(job->m);
        job->done[i] = true;
      }
      job->cv.notify_all();
    }
    t_job = nullptr;
    // Notified under the lock: once `running` reaches 0 the calling thread
    // may return and the job (with its condition variable) is gone.
    std::lock_guard<std::mutex> l(job->m);
    job->running.fetch_sub(1);
    job->cv.notify_all();
  }

  std::mutex m_, run_;
  std::condition_variable cv_;
  std::vector<std::thread> threads_;
  Job* job_ = nullptr;
  unsigned long generation_ = 0;
  bool quit_ = false;
};

Pool& pool() {
  static Pool p;
  return p;
}

// Runs items in order as worker 0. t_job is put back around the callbacks, so they do not count as
// part of this item, and Restore does the same when an item throws.
bool RunInline(int count, const std::function<void(int, int)>& item, const WorkCalls& calls) {
  Job job;
  job.count = count;
  job.calls = &calls;
  Job* outer = t_job;
  struct Restore {
    Job* outer;
    ~Restore() { t_job = outer; }
  } restore{outer};
  for (int i = 0; i < count; ++i) {
    t_job = &job;
    item(i, 0);
    t_job = outer;
    if (job.stopping) return false;
    if (calls.finished && !calls.finished(i)) return false;
    // `stop` is not asked after the last item: a job whose items all ran counts as complete.
    if (i + 1 < count && calls.stop && calls.stop()) return false;
  }
  return true;
}

}  // namespace

// The environment variable wins over the setting, but just as a whole number from 1 to 256; "8x",
// "0" or "300" is ignored. A setting of 300 is cut to 256, and an unknown processor count gives 1.
int work_thread_count(int setting) {
  if (const char* env = std::getenv("ZOR_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && n >= 1 && n <= kMostThreads) return static_cast<int>(n);
  }
  if (setting > 0) return setting < kMostThreads ? setting : kMostThreads;
  const unsigned hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : (hw < kMostThreads ? static_cast<int>(hw) : kMostThreads);
}

bool run_work(int count, int threads, const std::function<void(int, int)>& item, const WorkCalls& calls) {
  if (count <= 0) return true;
  if (threads > count) threads = count;
  if (threads > kMostThreads) threads = kMostThreads;
  // An item that starts a job of its own runs it in its thread: the pool's
  // threads are all taken by the outer job.
  if (threads <= 1 || t_job) return RunInline(count, item, calls);

  Pool& p = pool();
  std::lock_guard<std::mutex> one(p.job_lock());
  Job job;
  job.count = count;
  job.threads = threads;
  job.item = &item;
  job.done = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) job.done[i] = false;
  p.start(&job);

  int reported = 0;
  bool stopped = false;
  while (reported < count && !stopped) {
    {
      std::unique_lock<std::mutex> l(job.m);
      job.cv.wait_for(l, kPollPeriod, [&] { return job.done[reported].load() || job.stopping.load(); });
    }
    if (job.stopping) {
      stopped = true;
      break;
    }
    // Reports the unbroken run of finished items: if 0, 1 and 3 are done, 0 and 1 are reported and
    // 3 waits for 2.
    while (reported < count && job.done[reported]) {
      if (calls.finished && !calls.finished(reported)) {
        stopped = true;
        break;
      }
      ++reported;
    }
    if (!stopped && reported < count && calls.stop && calls.stop()) stopped = true;
  }
  // The order matters: workers are told to draw no more, no new one can enter, and then those
  // inside are waited for, because the job disappears with this stack frame.
  if (stopped) job.stopping = true;
  p.detach();
  {
    std::unique_lock<std::mutex> l(job.m);
    job.cv.wait(l, [&] { return job.running.load() == 0; });
  }
  if (job.error) std::rethrow_exception(job.error);
  return !stopped;
}

// For long items to ask now and then. In a pooled job it just reads the flag, as `stop` is called
// by the waiting thread; inline it calls `stop` itself, at most once a millisecond.
bool work_stopping() {
  Job* job = t_job;
  if (!job) return false;
  if (job->stopping.load()) return true;
  if (job->calls && job->calls->stop) {
    const auto now = std::chrono::steady_clock::now();
    if (now - job->polled >= std::chrono::milliseconds(1)) {
      job->polled = now;
      if (job->calls->stop()) job->stopping = true;
    }
  }
  return job->stopping.load();
}

bool in_work_item() { return t_job != nullptr; }

}  // namespace plat
