/*
 * Supplies the toolpath code with its tolerance, detail plane, heights, feed rates and error
 * display. Each request first tries a replaceable function in the session's ToolpathEnvironment
 * and otherwise falls back to the library's own source. The choice is made on every call, so a
 * newly installed environment takes effect at once.
 */
#include "lib2d/machining/toolpath_env.h"
#include "lib2d/context2d.h"

#include "base/entry_table.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

ToolpathEnvironment& env() {
  return session_context2d().parts.get<ToolpathEnvironment>();
}

}  // namespace

// Returns the replaced environment, so a caller can put it back later.
ToolpathEnvironment SetToolpathEnvironment(ToolpathEnvironment next) {
  ToolpathEnvironment previous = env();
  env() = std::move(next);
  return previous;
}

const ToolpathEnvironment& GetToolpathEnvironment() { return env(); }

double ToolpathTolerance2D() { return env().tolerance2d ? env().tolerance2d() : get_Zor_epsilon_2d(); }

DetailPlane ToolpathDetailPlane() {
  if (env().detail_plane) return env().detail_plane();
  DetailPlane p;
  if (const Detail* d = current_detail()) {
    // The nine plane numbers are split in threes: origin, normal, x direction.
    for (int i = 0; i < 3; ++i) {
      p.origin[i] = d->plane[i];
      p.normal[i] = d->plane[3 + i];
      p.xdir[i] = d->plane[6 + i];
    }
  }
  return p;
}

// Without a hook or a registered entry, it stores zeros and returns 0, which makes
// WriteToolpathHeader leave out the 1003 record.
int ToolpathGetHeights(double* h1, double* h2, double* h3, double* h4) {
  if (env().get_heights) return env().get_heights(h1, h2, h3, h4);
  // A toolpath's header carries the heights of the technology it was made
  // with: a program made from it later cuts at them.
  if (auto get = zor::shell::entry<int(double*, double*, double*, double*)>("Get_heights"))
    return get(h1, h2, h3, h4);
  *h1 = *h2 = *h3 = *h4 = 0.0;
  return 0;
}

int ToolpathGetFeedrates(double f[8]) {
  if (env().get_feedrates) return env().get_feedrates(f);
  if (auto get = zor::shell::entry<int(double*, double*, double*, double*, double*, double*, double*, double*)>(
          "Get_feedrates"))
    return get(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]);
  for (int i = 0; i < 8; ++i) f[i] = 0.0;
  return 0;
}

void ShowToolpathError(int n) {
  if (env().show_error) {
    env().show_error(n);
  } else {
    error_message2d(n);
  }
}

}  // namespace zor2d
