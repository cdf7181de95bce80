/*
 * Drives the command framework from start to shutdown: tests start commands by number, the
 * commands run beside the test thread in handlers defined here, and the tests feed them input,
 * cancel them or let them go. The handlers report through a shared log, a count of commands around
 * PointWait and a release flag. A test therefore polls until the wanted state is reached, acts,
 * and waits for the framework to go idle before it compares the log. Separate tests cover the
 * nested display lock, the set of transparent command ids and random load from several threads.
 */
#include "shell/command_thread.h"

#include <gtest/gtest.h>

#include <future>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "shell/command_handlers.h"
#include "shell/command_table.h"
#include "base/shell_state.h"

namespace {

using namespace std::chrono_literals;
using zor::shell::give_input;
using zor::shell::start_command;

// Commands of the 2D side stand for the commands under test: the 2D
// library registers its handlers by name, and so do these tests.
constexpr unsigned kWaiting = 40071;     // M2D_Points 1: waits for input
constexpr unsigned kWaiting2 = 40072;    // M2D_Points 2
constexpr unsigned kComputing = 40081;   // M2D_Lines 1: computes until released or Esc
constexpr unsigned kViewWaiting = 2105;  // hot key 11, transparent: waits for input
constexpr unsigned kViewQuick = 2106;    // hot key 5, transparent: returns at once

// Command threads append while the test thread reads, so add and get take the mutex. get returns a
// copy, which a test can compare while commands go on logging.
struct Log {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string s) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(s));
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

Log g_log;
// Commands between the ++ and -- around PointWait. The count drops before the "got" line is
// logged, so a lower count alone does not prove that the line is there.
std::atomic<int> g_in_wait{0};
// Lets computing_command leave its loop without Esc.
std::atomic<bool> g_release{false};

// Polls about once a millisecond, so a test goes on as soon as the state is reached. The final
// call after the deadline still counts a condition that came true during the last sleep.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 3000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return pred();
}

// Whether n commands wait for input: each counted itself before it called
// PointWait, and the last one is inside it once it has cleared its event
// and asked for the input cursor, and the ordinary one stopped computing.
// (Input given before that would be cleared with the event.)
bool waiting_for_input(int n) {
  return g_in_wait == n && zor::shell::requested_cursor() == 0 && !zor::shell::command_computing();
}

// The input point counts only for a point given (status 1).
std::string where(int status, int x, int y) {
  return status == 1 ? " at " + std::to_string(x) + "," + std::to_string(y) : "";
}

// Logs the status that PointWait hands back: 1 for a point, 0 after kInputEnd, -2 when another
// command cancels the wait. The tests compare these texts literally.
int waiting_command(int sub) {
  g_log.add("points " + std::to_string(sub) + " start");
  int x = 0, y = 0, status = 0;
  ++g_in_wait;
  PointWait(&x, &y, &status);
  --g_in_wait;
  g_log.add("points " + std::to_string(sub) + " got " + std::to_string(status) + where(status, x, y));
  return 0;
}

// Keeps busy without asking for input, which is what makes command_computing() true. The ending
// logged tells a release ("lines end") from an Esc ("lines end by esc").
int computing_command(int) {
  g_log.add("lines start");
  while (!g_release && !zor_esc_hit()) std::this_thread::sleep_for(1ms);
  g_log.add(std::string("lines end") + (zor_esc_hit() ? " by esc" : ""));
  return 0;
}

// Code 11 waits for input like waiting_command; other codes return at once and leave no log line,
// which is how kViewQuick (code 5) runs unseen.
int hot_key(int code) {
  if (code != 11) return 0;
  g_log.add("view start");
  int x = 0, y = 0, status = 0;
  ++g_in_wait;
  PointWait(&x, &y, &status);
  --g_in_wait;
  g_log.add("view got " + std::to_string(status) + where(status, x, y));
  return 0;
}

class CommandThreads : public ::testing::Test {
 protected:
  // The locks and events are created before any command can start, and the handlers are registered
  // under the names by which the framework finds them.
  void SetUp() override {
    plat::ui::reset();
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
    SortCommandTable();
    zor::shell::set_mode(2);
    ZorRegisterEntry("M2D_Points", reinterpret_cast<void*>(&waiting_command));
    ZorRegisterEntry("M2D_Lines", reinterpret_cast<void*>(&computing_command));
    ZorRegisterEntry("M_hot_2D", reinterpret_cast<void*>(&hot_key));
    zor::shell::set_input_wait_limit(3000);
    g_log.lines.clear();
    g_in_wait = 0;
    g_release = false;
  }
  void TearDown() override {
    // Set before the shutdown: a test that stopped at a failed ASSERT may have left
    // computing_command looping, and the flag lets it end within the 3 seconds. The handlers are
    // unregistered after that, when no command should still run.
    g_release = true;
    zor::shell::end_command_framework(3000);
    EXPECT_EQ(zor::shell::running_commands(), 0);
    ZorRegisterEntry("M2D_Points", nullptr);
    ZorRegisterEntry("M2D_Lines", nullptr);
    ZorRegisterEntry("M_hot_2D", nullptr);
    zor::shell::set_mode(0);
  }

  // Beeps recorded since the last plat::ui::reset(), so a test in the middle of a run compares
  // with an earlier count.
  static int beeps() {
    int n = 0;
    for (auto& s : plat::ui::shown()) n += s.kind == plat::ui::ShownKind::Beep;
    return n;
  }
};

TEST_F(CommandThreads, InputReachesTheWaitingCommand) {
  start_command(kWaiting);
  ASSERT_TRUE(eventually([] { return waiting_for_input(1); }));
  EXPECT_FALSE(zor::shell::command_computing());
  give_input(kInputPoint, true, 12, 34);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_EQ(g_log.get(), (std::vector<std::string>{"points 1 start", "points 1 got 1 at 12,34"}));
}

TEST_F(CommandThreads, SecondOrdinaryCommandCancelsTheWaitingOne) {
  start_command(kWaiting);
  ASSERT_TRUE(eventually([] { return waiting_for_input(1); }));
  start_command(kWaiting2);
  // waiting_for_input(1) may already hold for the first command, so the log size decides: three
  // lines mean that the first has started and got -2 and the second has started.
  ASSERT_TRUE(eventually([] { return waiting_for_input(1) && g_log.get().size() == 3; }));
  // The first got -2 and ended before the second started.
  EXPECT_EQ(g_log.get(), (std::vector<std::string>{"points 1 start", "points 1 got -2", "points 2 start"}));
  give_input(kInputEnd);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_EQ(g_log.get().back(), "points 2 got 0");
}

TEST_F(CommandThreads, OrdinaryCommandIsRefusedWhileAnotherComputes) {
  start_command(kComputing);
  ASSERT_TRUE(eventually([] { return zor::shell::command_computing(); }));
  const int beeps_before = beeps();
  start_command(kWaiting);
  // Back to one command: the refused one has gone while the computing one goes on.
  ASSERT_TRUE(eventually([] { return zor::shell::running_commands() == 1; }));
  EXPECT_EQ(beeps(), beeps_before + 1);
  // The computing command was not disturbed.
  EXPECT_FALSE(zor_esc_hit());
  g_release = true;
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  // No "points 1 start" here: the refused command did not get as far as its handler.
  EXPECT_EQ(g_log.get(), (std::vector<std::string>{"lines start", "lines end"}));
}

TEST_F(CommandThreads, EscStopsAComputingCommand) {
  start_command(kComputing);
  ASSERT_TRUE(eventually([] { return zor::shell::command_computing(); }));
  give_input(kInputEsc);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_EQ(g_log.get().back(), "lines end by esc");
}

TEST_F(CommandThreads, TransparentCommandTakesTheInputWhileAnOrdinaryWaits) {
  start_command(kWaiting);
  ASSERT_TRUE(eventually([] { return waiting_for_input(1); }));
  start_command(kViewWaiting);
  ASSERT_TRUE(eventually([] { return waiting_for_input(2); }));
  give_input(kInputPoint, true, 5, 6);
  // Both counts are needed. g_in_wait falls as soon as the view leaves PointWait, but
  // running_commands() reaches 1 after the view has logged its line and ended, which fixes the
  // order of the log.
  ASSERT_TRUE(eventually([] { return g_in_wait == 1 && zor::shell::running_commands() == 1; }));
  // The ordinary command still waits; the next input is its own.
  give_input(kInputPoint, true, 7, 8);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_EQ(g_log.get(), (std::vector<std::string>{"points 1 start", "view start", "view got 1 at 5,6",
                                                  "points 1 got 1 at 7,8"}));
}

TEST_F(CommandThreads, NewCommandCancelsARunningTransparentOne) {
  start_command(kViewWaiting);
  ASSERT_TRUE(eventually([] { return waiting_for_input(1); }));
  start_command(kViewQuick);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  // The quick command logs nothing itself; its effect is the -2 that the waiting view received.
  EXPECT_EQ(g_log.get(), (std::vector<std::string>{"view start", "view got -2"}));
}

TEST_F(CommandThreads, BlockedFlagRefusesOrdinaryCommandsOnly) {
  EXPECT_EQ(SetCommandsBlocked(1), 0);
  start_command(kWaiting);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_TRUE(g_log.get().empty());
  EXPECT_EQ(beeps(), 1);
  start_command(kViewWaiting);
  ASSERT_TRUE(eventually([] { return waiting_for_input(1); }));
  give_input(kInputEnd);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_EQ(g_log.get().back(), "view got 0");
  // The call returns the previous setting, 1 here and 0 at the start of the test. Switching the
  // flag off again keeps it from reaching later tests.
  EXPECT_EQ(SetCommandsBlocked(0), 1);
}

TEST_F(CommandThreads, UiDriverGivesTheQueuedInput) {
  // Queued before the command starts: PointWait takes its point from the driver, with no
  // give_input from the test.
  plat::ui::push_input({kInputPoint, true, 40, 50, 0});
  start_command(kWaiting);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_EQ(g_log.get().back(), "points 1 got 1 at 40,50");
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(CommandThreads, UnansweredInputFailsFastAndTheCommandEnds) {
  // A wait of 50 ms without an answer ends the command with an error. The log stops at "start",
  // since PointWait does not return to the handler in that case.
  zor::shell::set_input_wait_limit(50);
  start_command(kWaiting);
  ASSERT_TRUE(zor::shell::wait_commands_idle(3000));
  EXPECT_EQ(g_log.get(), std::vector<std::string>{"points 1 start"});
  auto errors = plat::ui::errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("input"), std::string::npos) << errors.back();
  // The framework accepts commands again.
  EXPECT_FALSE(zor::shell::command_computing());
}

TEST_F(CommandThreads, DisplayLockIsReentrant) {
  EnterDisplay();
  EnterDisplay();
  std::promise<void> started_signal, entered_signal;
  std::future<void> started = started_signal.get_future(), entered = entered_signal.get_future();
  std::thread other([&] {
    started_signal.set_value();
    EnterDisplay();
    entered_signal.set_value();
    LeaveDisplay();
  });
  // Waits until the thread really runs; otherwise the first 50 ms timeout could merely measure a
  // slow thread start and not the lock.
  started.wait();
  // Held twice by this thread: the other one gets in only after both leaves.
  EXPECT_EQ(entered.wait_for(50ms), std::future_status::timeout);
  LeaveDisplay();
  EXPECT_EQ(entered.wait_for(50ms), std::future_status::timeout);
  LeaveDisplay();
  EXPECT_EQ(entered.wait_for(10s), std::future_status::ready);
  other.join();
}

TEST(TransparentCommands, TheFortyOneIds) {
  int n = 0;
  // Adds 1 for each transparent id below 41000. The total guards against added or lost ids, the
  // two lists below against ids swapped for others.
  for (unsigned id = 0; id < 41000; ++id) n += IsTransparentCommand(id);
  EXPECT_EQ(n, 41);
  for (unsigned id : {2101u, 2202u, 2505u, 40016u, 40332u, 40340u, 40546u, 40559u, 40617u})
    EXPECT_TRUE(IsTransparentCommand(id)) << id;
  for (unsigned id : {2001u, 2306u, 40236u, 40590u, 40553u, 40560u, 40614u}) EXPECT_FALSE(IsTransparentCommand(id)) << id;
}

// Commands started and cancelled from several threads at once, with input
// and Esc arriving at random, end cleanly within a few seconds.
TEST_F(CommandThreads, StressStartAndCancelFromSeveralThreads) {
  // Short, so that a wait which gets no input gives up during the run.
  zor::shell::set_input_wait_limit(100);
  constexpr unsigned kIds[] = {kWaiting, kWaiting2, kComputing, kViewWaiting, kViewQuick};
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  std::vector<std::thread> starters;
  for (int t = 0; t < 4; ++t)
    starters.emplace_back([&, t] {
      // Fixed seeds 1 to 4 repeat each thread's choices from run to run, though not how the
      // threads interleave.
      std::mt19937 rng(static_cast<unsigned>(t) + 1);
      while (!stop) {
        unsigned id = kIds[rng() % std::size(kIds)];
        start_command(id);
        ++started;
        // Computing commands are let go now and then.
        g_release = rng() % 4 == 0;
        // About one round in three sends an input kind from -5 to 1: rng() % 7 gives 0 to 6, less
        // 5.
        if (rng() % 3 == 0) give_input(static_cast<int>(rng() % 7) - 5, true, 1, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 3));
      }
    });
  // Takes the display lock twice in a row beside the commands, so that nested locking is under
  // load as well.
  std::thread displayer([&] {
    while (!stop) {
      EnterDisplay();
      EnterDisplay();
      LeaveDisplay();
      LeaveDisplay();
      std::this_thread::sleep_for(1ms);
    }
  });
  std::this_thread::sleep_for(1500ms);
  stop = true;
  for (auto& t : starters) t.join();
  displayer.join();
  // Set after the join, because the starters keep overwriting the flag with random values.
  g_release = true;
  const auto t0 = std::chrono::steady_clock::now();
  // Whatever still waits is cancelled as by a new command.
  ASSERT_TRUE(eventually(
      [] {
        // Repeated at each poll, since a command may enter its wait after an earlier cancel was
        // sent.
        give_input(kInputCancelled);
        return zor::shell::running_commands() == 0;
      },
      5000ms));
  // The real bound is 3 s; the 5 s limit above merely lets a slow shutdown be reported here as too
  // slow.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  // Shows that the run started enough commands to mean something.
  EXPECT_GT(started.load(), 100);
  EXPECT_TRUE(plat::thread_failures().empty());
}

}  // namespace
