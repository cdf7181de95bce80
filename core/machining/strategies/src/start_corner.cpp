// The start corner of the surface-UV passes and the guide curves of the
// two-curve pattern.
#include <cstdint>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/picking.h"
#include "model/surface_eval.h"
#include "model/views.h"
#include "strategies/surface_choices.h"

namespace zor::strategies {
namespace {

// Lets the user pick the start corner of surface passes from candidate points shown on the
// surface, then the two guide curves when the pattern is 1. The candidates live in a scope of
// their own, which removes them before the guides are picked. Guides are kept in the shared
// surface run state together with a mark telling which were made here, and ReleaseGuideCurves
// deletes only those.
constexpr int kErrNoMemory = 201;
constexpr int kErrWrongType = 302;
constexpr int kPromptCorner = 1;
constexpr int kPromptFirstGuide = 266;
constexpr int kPromptSecondGuide = 267;
constexpr int kCandidateColour = 7;
constexpr int kGuideMask = kTypePoint | kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr int kPickPoint = 1, kPickRight = 0;

// A curve of straight spans through the points; the polyline is dropped.
Obj3D* curve_through(const std::vector<double>& xyz) {
  Obj3D* line = Obj3D_PolylineFromPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
  if (!line) return nullptr;
  Obj3D* curve = Obj3D_PolylineToSpline(line);
  Obj3D_Delete(line);
  return curve;
}

// The candidates as points on the surface, the only ones that can be
// picked while they are shown; deleted with the scope.
struct Candidates {
  std::vector<Obj3D*> points;
  ~Candidates() {
    for (Obj3D* p : points) Obj3D_Delete(p);
    Obj3D_SetFlagsAll(kTypePoint, kStatePickable);
    RedrawView();
  }
};

// PickGuideCurve; made tells a curve made here from what was picked.
int pick_guide(int prompt, Obj3D** curve, bool* made) {
  *curve = nullptr;
  PickResult r;
  const int status = PickModelEntity(prompt, kGuideMask, &r);
  // Ending the pick this way is a valid answer: the result is 1 with a null curve, so callers must
  // test the curve as well.
  if (status == kPickRight) return 1;
  if (status != kPickPoint || !r.entity) return 0;
  Obj3D* e = r.entity;
  // A picked spline is used directly and stays the model's own, so made remains false.
  if (e->type & kTypeSpline) {
    *curve = e;
    return 1;
  }
  *made = true;
  if (PointNode* p = PointOf(e)) {
    std::vector<double> xyz;
    // The point repeated four times gives a curve of zero length, so a point can serve wherever a
    // guide curve is expected.
    for (int i = 0; i < 4; ++i) xyz.insert(xyz.end(), {p->point.x, p->point.y, p->point.z});
    *curve = curve_through(xyz);
  } else if (e->type & (kTypeLine | kTypePolyline)) {
    *curve = Obj3D_PolylineToSpline(e);
  } else {
    zor_error_message(kErrWrongType);
    return 0;
  }
  if (!*curve) {
    zor_error_message(kErrNoMemory);
    return 0;
  }
  return 1;
}

}  // namespace

// Clears the pointers and marks too, so a second call does nothing.
void ReleaseGuideCurves(SurfaceRunState& state) {
  for (int i = 0; i < 2; ++i) {
    if (state.guide_owned[i] && state.guides[i]) Obj3D_Delete(state.guides[i]);
    state.guides[i] = nullptr;
    state.guide_owned[i] = false;
  }
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

int PickGuideCurve(int prompt, Obj3D** curve) {
  bool made = false;
  return pick_guide(prompt, curve, &made);
}


int ChooseStartCorner(Obj3D* surface, const double* u, const double* v, int count, int* corner, int* flag) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s || count < 1) return 0;
  SurfaceRunState& st = surface_run_state();
  int index = -1;
  {
    // Declared before the flags change, so that every return below deletes the points and makes
    // points pickable again.
    Candidates shown;
    // Must come before the candidates are created, or they would lose the pickable flag as well.
    Obj3D_SetFlagsAll(kTypePoint, kStateClearBits | kStatePickable);
    for (int i = 0; i < count; ++i) {
      double P[3], d[5][3];
      GeomQuery(s, u[i], v[i], P, d[0], d[1], d[2], d[3], d[4]);
      Obj3D* point = Obj3D_CreatePoint(P[0], P[1], P[2]);
      if (!point) {
        zor_error_message(kErrNoMemory);
        return 0;
      }
      shown.points.push_back(point);
      point->colour = kCandidateColour;
      Obj3D_SetFlags(point, kStateClearBits | kStateMayHide);
      zor_display_entity(point);
    }
    // A picked entity that is not a candidate asks again; any status other than a pick gives up.
    while (index < 0) {
      PickResult r;
      if (PickModelEntity(kPromptCorner, kTypePoint, &r) != kPickPoint) return 0;
      for (int i = 0; i < count; ++i)
        if (shown.points[i] == r.entity) index = i;
    }
  }
  st.pattern2 = st.pattern == 2 ? 1 : 0;
  // Only reached once a corner is chosen, so a cancelled corner keeps the earlier guides.
  ReleaseGuideCurves(st);
  if (st.pattern == 1) {
    for (int i = 0; i < 2; ++i) {
      bool made = false;
      if (!pick_guide(i == 0 ? kPromptFirstGuide : kPromptSecondGuide, &st.guides[i], &made)) {
        // Giving up on the second guide also drops the first, so no half pair remains.
        ReleaseGuideCurves(st);
        return 0;
      }
      st.guide_owned[i] = made;
    }
  }
  *corner = index + 1;
  *flag = st.pattern != 0 ? 1 : 0;
  return 1;
}

}  // extern "C"
