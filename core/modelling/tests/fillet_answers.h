/*
 * Stands in for the user by registering functions under the entry names through which picks,
 * points and panels are requested. They all work on one shared Answers object: picks and points
 * are taken from the front of their queues, panel reads copy the set values, and opening or
 * closing a panel appends to a log. A test calls answer_fillet_driver first and fills the queues
 * afterwards, since that call discards whatever they held.
 */
#pragma once
// The person's side of the fillet driver in its tests: the object picks
// answered from a queue, the four panels answered with set values (their
// opening and closing recorded) and the point input from a queue.
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "model/entity_data.h"
#include "model/picking.h"

namespace fillet_test {

struct PanelValues {
  double r = 2, r1 = 2, r2 = 4, d = 0;
  int make_curves = 1, trim_base = 1, extend = 1, trim_ext = 1;
};

struct Answers {
  std::vector<Obj3D*> picks;        // object picks, each at (0.5, 0.5)
  std::vector<Point3d> points;      // point input
  std::vector<std::string> panels;  // "open R", "close SRR", ...
  PanelValues panel;
};

// The registered functions are plain pointers with no context argument, so they reach the test's
// data through this single instance. It outlives each test.
inline Answers& answers() {
  static Answers a;
  return a;
}

// An empty queue gives -1 and leaves r untouched. The two integer arguments are ignored, so a
// queued entity is returned whatever the caller asked for.
inline int answer_pick(int, int, PickResult* r) {
  auto& q = answers().picks;
  if (q.empty()) return -1;
  r->entity = q.front();
  r->u = r->v = 0.5;
  q.erase(q.begin());
  return 1;
}

inline int answer_point(int, int, int, double* x, double* y, double* z) {
  auto& q = answers().points;
  if (q.empty()) return -1;
  *x = q.front().x, *y = q.front().y, *z = q.front().z;
  q.erase(q.begin());
  return 1;
}

// Panel entries take no arguments, so the text to log is a template argument and each name gets
// its own function address.
template <const char* Name>
void record_panel() {
  answers().panels.push_back(Name);
}

// Named arrays, because a string literal cannot be a template argument.
inline constexpr char kOpenR[] = "open R", kCloseR[] = "close R", kOpenSR[] = "open SR", kCloseSR[] = "close SR",
                      kOpenRR[] = "open RR", kCloseRR[] = "close RR", kOpenSRR[] = "open SRR",
                      kCloseSRR[] = "close SRR";

inline int read_r(double* r, int* extend) {
  const PanelValues& p = answers().panel;
  *r = p.r, *extend = p.extend;
  return 1;
}
inline int read_sr(double* r, int* curves, int* trim, int* extend, int* trim_ext) {
  const PanelValues& p = answers().panel;
  *r = p.r, *curves = p.make_curves, *trim = p.trim_base, *extend = p.extend, *trim_ext = p.trim_ext;
  return 1;
}
inline int read_rr(double* r1, double* r2, double* d) {
  const PanelValues& p = answers().panel;
  *r1 = p.r1, *r2 = p.r2, *d = p.d;
  return 1;
}
// Unlike read_sr, this passes on no trim or extend values.
inline int read_srr(double* r1, double* r2, double* d, int* curves) {
  const PanelValues& p = answers().panel;
  *r1 = p.r1, *r2 = p.r2, *d = p.d, *curves = p.make_curves;
  return 1;
}

// Fresh answers with the panel's values, every entry registered.
inline void answer_fillet_driver(const PanelValues& panel = {}) {
  answers() = Answers{};
  answers().panel = panel;
  // The cast to void* erases the signature, so the compiler cannot notice when a function here no
  // longer matches the type its caller uses.
  auto reg = [](const char* name, auto* f) { ZorRegisterEntry(name, reinterpret_cast<void*>(f)); };
  reg("PickEntityMaskWithDialog", &answer_pick);
  reg("RequestPoint", &answer_point);
  reg("FilletRPanelOpen", &record_panel<kOpenR>);
  reg("FilletRPanelClose", &record_panel<kCloseR>);
  reg("FilletRPanelRead", &read_r);
  reg("SrfFilletRPanelOpen", &record_panel<kOpenSR>);
  reg("SrfFilletRPanelClose", &record_panel<kCloseSR>);
  reg("SrfFilletRPanelRead", &read_sr);
  reg("FilletRrPanelOpen", &record_panel<kOpenRR>);
  reg("FilletRrPanelClose", &record_panel<kCloseRR>);
  reg("FilletRrPanelRead", &read_rr);
  reg("SrfFilletRrPanelOpen", &record_panel<kOpenSRR>);
  reg("SrfFilletRrPanelClose", &record_panel<kCloseSRR>);
  reg("SrfFilletRrPanelRead", &read_srr);
}

}  // namespace fillet_test
