#pragma once
// Worker threads for the heavy jobs that split into independent items (the
// heights of a drop-cutter grid, the sections of many levels, the passes
// of a toolpath). One pool serves the process; its threads are started
// when a job first needs them and live until the process ends.
//
// A job's items run on the workers while the calling thread waits: it
// hands every finished item, in the order of the items, to `finished`
// (progress, merging results) and polls `stop` (Esc). The items must not
// depend on one another nor on which worker runs them, so that a job gives
// the same results on one thread as on many; `worker` only picks scratch.
#include <functional>

namespace plat {

// The threads a heavy job uses: ZOR_THREADS when set to a number from 1 to
// 256 (the tests), else `setting` when it is above 0, else the number of
// the machine's hardware threads.
int work_thread_count(int setting = 0);

// What the calling thread does for a job.
struct WorkCalls {
  // Called in the calling thread for items 0, 1, ... in turn, each as soon
  // as it and every item before it have run; false stops the job.
  std::function<bool(int item)> finished;
  // Polled in the calling thread between items and while it waits (every
  // few milliseconds); true stops the job.
  std::function<bool()> stop;
};

// Runs item(i, worker) for every i in [0, count) on `threads` threads
// (worker in [0, threads)). With threads 1 (or a job started from inside
// another job's item) every item runs in the calling thread, in order,
// each followed by `finished` and `stop`. True when every item ran and was
// finished; false when the job was stopped: items not yet begun are not
// run, and the calling thread returns once the running ones have ended
// (they end early by testing work_stopping()). An exception thrown by an
// item stops the job and is thrown again in the calling thread.
bool run_work(int count, int threads, const std::function<void(int item, int worker)>& item,
              const WorkCalls& calls = {});

// True inside an item whose job is being stopped: a long item returns
// early. Inside an item run in the calling thread it polls the job's
// `stop` (at most once a millisecond). Outside any job: false.
bool work_stopping();
// True inside an item of a job (on a worker or in the calling thread).
bool in_work_item();

}  // namespace plat
