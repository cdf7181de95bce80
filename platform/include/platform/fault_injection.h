#pragma once
// The one place where tests make the system fail as an exhausted heap or a
// failing disk would, to show that such a failure loses nothing. The
// system's allocators ask fails(Point::allocation) before every block; the
// file replacement asks at each of its steps. Every sweep over these points
// checks injected() afterwards, so that a sweep that never reached a point
// cannot pass unnoticed.
#include <atomic>

namespace plat::fault {

enum class Point { allocation, file_open, file_write, file_flush, file_close, file_rename };
enum class Repeat { once, always };

// After `successes` further passes through point the next one fails; with
// Repeat::always every later one fails too, until stop(point). Resets the
// injected() count of the point.
void fail_after(Point point, long successes, Repeat repeat = Repeat::once);
// After `successes` further passes the next `failures` passes fail, then
// the point is disarmed (0 failures: stop).
void fail_times(Point point, long successes, long failures);
void stop(Point point);
// True while a failure is pending at point.
bool armed(Point point);
namespace detail {
// One bit per point, set by fail_after and cleared by stop: while no bit is
// set, fails() is a single load, cheap enough for every allocation. A bit
// left set after a one-shot failure disarmed its point only sends fails()
// the long way, which then answers false.
extern std::atomic<unsigned> g_armed_points;
bool fails_armed(Point point);
}  // namespace detail

// Asked at the point itself: true when this pass is to fail (and counted).
inline bool fails(Point point) {
  return detail::g_armed_points.load(std::memory_order_relaxed) != 0 && detail::fails_armed(point);
}
// Failures injected at point since its last fail_after.
long injected(Point point);

// Arms a point for the length of a scope and stops it on every way out.
class Injection {
 public:
  Injection(Point point, long successes, Repeat repeat = Repeat::once) : point_(point) {
    fail_after(point, successes, repeat);
  }
  ~Injection() { stop(point_); }
  Injection(const Injection&) = delete;
  Injection& operator=(const Injection&) = delete;
  long injected() const { return fault::injected(point_); }

 private:
  Point point_;
};

}  // namespace plat::fault
