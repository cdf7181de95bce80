// Operation 1 of the curve panel: the control points of a curve shown as
// markers and moved one by one, the edited copy replacing the curve in one
// undo step when the person ends with the right button or Enter.
#include <new>
#include <vector>

#include "base/input_wait.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptCurve = 3;
constexpr int kPromptMarker = 1;
constexpr int kPromptPosition = 10;
constexpr int kQuestionSmoothing = 139;
constexpr int kErrNoMemory = 201;
constexpr int kMarkerColour = 7;

// The work depth point input gives, set back on every exit. The setting
// is only written when it changes, so that an edit in the work plane
// leaves the model's parameters as they were.
class WorkDepthScope {
 public:
  WorkDepthScope() : saved_(GetWorkDepth()) {}
  ~WorkDepthScope() {
    if (changed_) write(saved_);
  }
  void set(double depth) {
    if (depth == GetWorkDepth()) return;
    write(depth);
    changed_ = true;
  }
  WorkDepthScope(const WorkDepthScope&) = delete;
  WorkDepthScope& operator=(const WorkDepthScope&) = delete;

 private:
  static void write(double depth) {
    param_set_double("Sys/Main/Depth", depth);
    read_view_parameters();
  }
  double saved_;
  bool changed_ = false;
};

// Model points unpickable while markers are picked; pickable again on
// every exit.
class PointsUnpickable {
 public:
  PointsUnpickable() { Obj3D_SetFlagsAll(kTypePoint, kStateClearBits | kStatePickable); }
  ~PointsUnpickable() { Obj3D_SetFlagsAll(kTypePoint, kStatePickable); }
  PointsUnpickable(const PointsUnpickable&) = delete;
  PointsUnpickable& operator=(const PointsUnpickable&) = delete;
};

// The coordinate of p along the direction of the view.
bool depth_along_view(const Point3d& p, double* depth) {
  switch (GetCurrentView()) {
    case 0: *depth = p.z; return true;
    case 1: *depth = p.y; return true;
    case 2: *depth = p.x; return true;
    default: return false;
  }
}

struct EditState {
  Obj3D* W = nullptr;            // the working copy
  Obj3D* K = nullptr;            // the control polygon
  std::vector<Obj3D*> markers;   // one per control point
  std::vector<PointNode*> nodes; // K's nodes in order
  bool smooth = false;
};

void show_marker(Obj3D* m, int colour) {
  m->colour = colour;
  zor_display_entity(m);
}

// Markers and polygon nodes at the control points; false when making one
// failed.
bool make_markers(EditState& s) {
  const CurveRecord* c = CurveOf(s.W);
  for (int i = 0; i < c->count; ++i) {
    const Point3d& p = c->points[i];
    if (Obj3D_ChainAddPoint(s.K, p.x, p.y, p.z) != 1) return false;
    Obj3D* m = Obj3D_CreatePoint(p.x, p.y, p.z);
    if (!m) return false;
    Obj3D_SetFlags(m, kStateClearBits | kStateMayHide);
    show_marker(m, kMarkerColour);
    s.markers.push_back(m);
  }
  for (PointNode* n = ChainOf(s.K)->head; n; n = n->next) s.nodes.push_back(n);
  zor_display_entity(s.K);
  return s.nodes.size() == s.markers.size();
}

int marker_index(const EditState& s, const Obj3D* e) {
  for (size_t i = 0; i < s.markers.size(); ++i)
    if (s.markers[i] == e) return static_cast<int>(i);
  return -1;
}

// Moves point i to q with its followers, markers and polygon nodes alike.
void move_point(EditState& s, int i, const Point3d& q) {
  CurveRecord* c = CurveOf(s.W);
  int moved[3];
  int count;
  {
    DisplayLock lock;
    count = MoveControlPoint(c->points, c->count, i, &q.x, s.smooth, moved);
    for (int k = 0; k < count; ++k) {
      const Point3d& p = c->points[moved[k]];
      PointOf(s.markers[moved[k]])->point = p;
      s.nodes[moved[k]]->point = p;
      Obj3D_UpdateExtent(s.markers[moved[k]]);
    }
  }
  Obj3D_UpdateExtent(s.W);
  zor_display_entity(s.W);
  zor_display_entity(s.K);
  for (int k = 0; k < count; ++k) zor_display_entity(s.markers[moved[k]]);
}

// The pick and move loop: 1 to keep the edit, 0 to drop it.
int edit_loop(EditState& s, WorkDepthScope& depth_scope) {
  for (;;) {
    PickResult pick;
    const int status = pick_entity(kPromptMarker, kTypePoint, &pick, false);
    if (status < 0) return 0;
    if (status == kStatusEnd) return 1;
    const int i = marker_index(s, pick.entity);
    if (i < 0) continue;
    Obj3D* m = s.markers[i];
    show_marker(m, s.K->colour);
    double depth;
    if (depth_along_view(PointOf(m)->point, &depth)) depth_scope.set(depth);
    Point3d q;
    Obj3D_SetFlagsAll(kTypePoint, kStatePickable);
    const int got = request_point(kPromptPosition, &q.x);
    Obj3D_SetFlagsAll(kTypePoint, kStateClearBits | kStatePickable);
    for (Obj3D* marker : s.markers) Obj3D_SetFlags(marker, kStatePickable);
    if (got < 0) return 0;
    if (got == kStatusPoint) move_point(s, i, q);
    show_marker(m, kMarkerColour);
  }
}

// The working copy of the picked curve: a point chain or a curve on a
// surface is edited as its polyline in space.
Obj3D* working_copy(Obj3D* E) {
  Obj3D* W = (E->type & (kTypeChain | kTypeOnSurface)) ? CurveCopyInSpace(E) : Obj3D_CopyWithAttributes(E);
  if (W && W != E) Obj3D_CopyAttributes(W, E);
  return CurveOf(W) ? W : nullptr;
}

}  // namespace

extern "C" {

int MoveControlPoint(Point3d* P, int n, int i, const double q[3], int smooth, int moved[3]) {
  if (i < 0 || i >= n) return 0;
  const Point3d Q{q[0], q[1], q[2]};
  const Point3d O = P[i];
  P[i] = Q;
  int count = 0;
  moved[count++] = i;
  if (!smooth) return count;
  if (i % 3 == 0) {
    // A joint carries its tangent points along.
    for (int o : {i - 1, i + 1})
      if (o >= 0 && o < n) {
        P[o] = P[o] + (Q - O);
        moved[count++] = o;
      }
  } else if (i > 1 && i < n - 2) {
    // The opposite tangent point turns onto the line through the joint,
    // keeping its distance from it.
    const int J = (i + 1) % 3 == 0 ? i + 1 : i - 1;
    const int o = J + (J - i);
    Point3d u = Q - P[J];
    const double l = len(u);
    if (l > 0) {
      P[o] = P[J] - (len(P[o] - P[J]) / l) * u;
      moved[count++] = o;
    }
  }
  return count;
}

int EditControlPoints() {
  PickResult pick;
  if (pick_entity(kPromptCurve, kMaskCurves, &pick) != kStatusPoint || !pick.entity) return 0;
  Obj3D* E = pick.entity;
  EditState s;
  s.W = working_copy(E);
  if (!s.W) return 0;
  zor_display_entity(s.W);
  WorkDepthScope depth;
  s.K = Obj3D_CreateChain();
  if (!s.K) return 0;
  Obj3D_SetFlags(s.K, kStateClearBits | kStateMayHide);
  const CurveRecord* c = CurveOf(s.W);
  if ((s.W->type & kTypeBits) == kTypeSpline && c->count >= 5) {
    const int answer = zor_get_alternative_u(kQuestionSmoothing);
    if (answer < 0) return 0;
    s.smooth = answer == 1;
  }
  int keep = 0;
  {
    PointsUnpickable unpickable;
    try {
      s.markers.reserve(c->count);
    } catch (const std::bad_alloc&) {
      error_message(kErrNoMemory);
      return 0;
    }
    if (!make_markers(s)) return 0;
    keep = edit_loop(s, depth);
  }
  if (!keep) return 0;
  Obj3D_UpdateExtent(s.W);
  Obj3D_Commit(s.W);
  Undo_NewStep();
  Undo_AddEntity(s.W);
  Undo_RemoveEntity(E);
  zor_display_entity(s.W);
  return 1;
}

}  // extern "C"
