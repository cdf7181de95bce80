// The head of every punch toolpath and the point patterns of the punch
// command: single hits and grids.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/messages.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/path_element.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/messages2d.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kZeroAngle = 1.1920929e-7;
constexpr double kDegree = 0.017453292519943;

}  // namespace

PunchSettings& punch_settings() {
  return session_context2d().parts.get<PunchSettings>();
}

// Half a step as a share of the longer side: width 20, height 10 and step 4 give 2 / 20 = 0.1.
// Equal sides divide by the height.
double DerivedOverlap(double width, double height, double stepLength) {
  return width > height ? stepLength * 0.5 / width : stepLength / height * 0.5;
}

bool OverlapUsable(double f) { return f >= kMinOverlap && f <= kMaxOverlap; }

// Truncates, so 3.9 gives 3. NaN and negative values give 0, and the cap comes before the cast
// because converting a double beyond the range of int is undefined.
int HitCount(double n) {
  if (!(n > 0)) return 0;
  return n < kMaxHits ? static_cast<int>(n) : kMaxHits;
}

void RefuseHitStep(const char* format, ...) {
  char why[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(why, sizeof why, format, args);
  va_end(args);
  error_message2d(kMsgBadNibbleSpacing, why);
}

// A null result leaves the kind, shape and offsets as they were, whether no conversion was needed
// or the outline could not be built. On success the returned outline is also punch->shape, and a
// second call does nothing because the kind has changed.
BCnt* RectPunchAsShape(PunchDescription* punch) {
  if (punch->kind != kPunchRect) return nullptr;
  if (punch->corner <= get_Zor_epsilon_2d() && std::fabs(punch->angle) <= kZeroAngle) return nullptr;
  set_bcnt_exact_join(0);
  BCnt* outline = BuildRectangleBCnt(0, 0, punch->width, punch->height, punch->corner);
  if (!outline) return nullptr;
  if (punch->angle != 0) RotateBCntList(outline, 0, 0, punch->angle * kDegree);
  punch->kind = kPunchShaped;
  punch->shape = outline;
  punch->refX = punch->refY = 0;
  punch->offX = punch->offY = 0;
  return outline;
}

int WritePunchHeader(const PunchDescription& punch, int toolpathKind, double fourth, double roundStep) {
  // The first nonzero result ends the header and is passed on, so no later block follows a failed
  // one.
  if (int r = WritePunchToolpathStart(punch.number, punch.kind, punch.width, punch.height, fourth, punch.angle))
    return r;
  if (int r = WriteToolpathKind(toolpathKind)) return r;
  if (toolpathKind == kToolpathKindNibbling)
    if (int r = WriteToolpathValue1007(roundStep)) return r;
  if (punch.kind != kPunchShaped || !punch.shape) return 0;
  if (int r = WritePunchShapeBlock(PathChainFromBCnt(punch.shape->first))) return r;
  return WritePunchShapeOrigin(punch.refX, punch.refY);
}

void WriteSingleHits(const double* x, const double* y, int count) {
  // Each hit takes two points at one place: count 0 moves there, count 1 strikes.
  for (int i = 0; i < count; ++i) {
    WritePathCodedPoint(x[i], y[i], 0, 0);
    WritePathCodedPoint(x[i], y[i], 1, 0);
  }
}

void WriteGridHits(double x0, double y0, double stepX, double stepY, int u, int v, double k) {
  // Odd rows run backwards, so a row starts on the side where the last one ended. With u = 4 and
  // stepX = 10, row 0 goes from x0 to x0 + 30 and row 1 returns; k is added to y per column.
  for (int j = 0; j < v; ++j) {
    const double yj = y0 + j * stepY;
    const double ax = x0, ay = yj, bx = x0 + (u - 1) * stepX, by = yj + (u - 1) * k;
    if (j % 2 == 0) {
      WritePathCodedPoint(ax, ay, 0, 0);
      WritePathCodedPoint(bx, by, u, 0);
    } else {
      WritePathCodedPoint(bx, by, 0, 0);
      WritePathCodedPoint(ax, ay, u, 0);
    }
  }
}

}  // namespace zor2d
