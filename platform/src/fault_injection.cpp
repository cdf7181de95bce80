#include "platform/fault_injection.h"

#include <atomic>
#include <cstddef>

namespace plat::fault {
namespace {

struct State {
  std::atomic<long> countdown{-1};  // passes left before the failure; -1 off
  std::atomic<bool> always{false};
  std::atomic<long> failures{1};  // failures left of a limited run
  std::atomic<long> injected{0};
};

constexpr std::size_t kPoints = static_cast<std::size_t>(Point::file_rename) + 1;
State g_points[kPoints];

State& state(Point point) { return g_points[static_cast<std::size_t>(point)]; }

unsigned bit(Point point) { return 1u << static_cast<unsigned>(point); }

}  // namespace

namespace detail {
std::atomic<unsigned> g_armed_points{0};
}  // namespace detail

void fail_after(Point point, long successes, Repeat repeat) {
  State& s = state(point);
  s.injected = 0;
  s.always = repeat == Repeat::always;
  s.failures = 1;
  s.countdown = successes < 0 ? -1 : successes;
  // Set after the countdown, so that a pass that sees the bit finds the point armed.
  detail::g_armed_points.fetch_or(bit(point));
}

void fail_times(Point point, long successes, long failures) {
  if (failures <= 0) {
    stop(point);
    return;
  }
  fail_after(point, successes);
  state(point).failures = failures;
}

void stop(Point point) {
  state(point).countdown = -1;
  detail::g_armed_points.fetch_and(~bit(point));
}

bool armed(Point point) { return state(point).countdown.load() >= 0; }

bool detail::fails_armed(Point point) {
  State& s = state(point);
  long left = s.countdown.load();
  while (left >= 0) {
    if (left == 0) {
      if (s.always) {
        ++s.injected;
        return true;
      }
      // The last failure of the run disarms the point.
      if (s.failures.load() > 1) {
        --s.failures;
        ++s.injected;
        return true;
      }
      if (s.countdown.compare_exchange_weak(left, -1)) {
        ++s.injected;
        return true;
      }
      continue;
    }
    if (s.countdown.compare_exchange_weak(left, left - 1)) return false;
  }
  return false;
}

long injected(Point point) { return state(point).injected.load(); }

}  // namespace plat::fault
