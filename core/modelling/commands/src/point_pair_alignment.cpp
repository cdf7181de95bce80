// Alignment by point pairs: points picked on a selection land on target
// points, by turns about the first source point, an optional uniform
// scaling by the ratio of the distances and a translation.
#include <cmath>

#include "base/messages.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/modelling_input.h"
#include "modelling/transform_panels.h"

using namespace zor::modelling;
using zor::model::kZeroLength;

namespace {

constexpr int kMaxCopies = 256;
constexpr int kPromptSource = 503, kPromptTarget = 506;
constexpr int kErrDegenerate = 401;
constexpr double kRadToDeg = 57.29577951308232;

double len(Point3d v) { return vec3_len(v.x, v.y, v.z); }

struct Turn {
  Point3d axis;
  double degrees;
};

// The motion of copy i: the turns by i times their angles about a1, the
// scaling (the same for every copy), the translation i times d.
void add_alignment(const Turn* turns, int n_turns, Point3d a1, double ratio, bool scale, Point3d d, int i) {
  for (int k = 0; k < n_turns; ++k)
    XfList_AddRotation(a1.x, a1.y, a1.z, turns[k].axis.x, turns[k].axis.y, turns[k].axis.z, i * turns[k].degrees);
  if (scale) XfList_AddUniformScale(a1.x, a1.y, a1.z, ratio);
  XfList_AddTranslation(i * d.x, i * d.y, i * d.z);
}

// A move takes the source points and their markers along, so that the
// next pass aligns from where this one ended.
void move_sources(Point3d* a, Obj3D** marks, int k) {
  for (int j = 0; j < k; ++j) {
    double p[3] = {a[j].x, a[j].y, a[j].z};
    XfList_ApplyToPoint(p);
    a[j] = {p[0], p[1], p[2]};
    if (marks[j]) {
      zor::model::erase_entity(marks[j]);
      XfList_ApplyToEntity(marks[j]);
      zor_display_entity(marks[j]);
    }
  }
}

void drop_points(Obj3D** points, int k) {
  for (int j = 0; j < k; ++j)
    if (points[j]) {
      zor::model::erase_entity(points[j]);
      Obj3D_Delete(points[j]);
      points[j] = nullptr;
    }
}

Point3d view_axis() {
  switch (GetWorkView()) {
    case 1: return {0, 1, 0};
    case 2: return {1, 0, 0};
    default: return {0, 0, 1};
  }
}

Point3d flattened(Point3d v, Point3d axis) {
  if (axis.x != 0) v.x = 0;
  if (axis.y != 0) v.y = 0;
  if (axis.z != 0) v.z = 0;
  return v;
}

// Runs the passes of one alignment; false when the operation ends. The
// list turns about the source point where it was when the targets were
// given, also when a move has carried the source points along first.
bool apply_alignment(EntListNode* selection, const Turn* turns, int n_turns, Point3d* a, Obj3D** marks, int k,
                     double ratio, bool scale, Point3d d) {
  const int n = transform_state().copy_count;
  const Point3d a1 = a[0];
  if (n == 0) {
    XfList_Clear();
    add_alignment(turns, n_turns, a1, ratio, scale, d, 1);
    move_sources(a, marks, k);
  }
  return run_transform_passes(selection, n,
                              [&](int i) { add_alignment(turns, n_turns, a1, ratio, scale, d, i); });
}

}  // namespace

extern "C" {

int ThreePairTurns(const Point3d a[3], const Point3d b[3], Point3d* r1, double* alpha1, Point3d* r2, double* alpha2) {
  const Point3d va = vec3_sub(a[1], a[0]), vb = vec3_sub(b[1], b[0]);
  if (len(va) < kZeroLength || len(vb) < kZeroLength) return 0;
  *alpha1 = vec3_angle(va, vb) * kRadToDeg;
  *r1 = vec3_cross(va, vb);
  // Antiparallel directions turn by 180 degrees about any normal of a.
  if (len(*r1) < kZeroLength) *r1 = vec3_cross(va, {1, 0, 0});
  if (len(*r1) < kZeroLength) *r1 = vec3_cross(va, {0, 1, 0});
  XfList_Save();
  XfList_Clear();
  XfList_AddRotation(a[0].x, a[0].y, a[0].z, r1->x, r1->y, r1->z, *alpha1);
  double a3[3] = {a[2].x, a[2].y, a[2].z};
  XfList_ApplyToPoint(a3);
  XfList_Restore();
  const Point3d n1 = vec3_cross(vec3_sub({a3[0], a3[1], a3[2]}, a[0]), vb);
  const Point3d n2 = vec3_cross(vec3_sub(b[2], b[0]), vb);
  if (len(n1) < kZeroLength || len(n2) < kZeroLength) return 0;
  *alpha2 = vec3_angle(n1, n2) * kRadToDeg;
  *r2 = vec3_cross(n1, n2);
  if (len(*r2) < kZeroLength) *r2 = vb;
  return 1;
}

int AskTransformPoints(int source, int k, Obj3D** entities, Point3d* points) {
  for (int j = 0; j < k; ++j) {
    double p[3];
    const int prompt = (source ? kPromptSource : kPromptTarget) + j;
    if (request_point(prompt, p) != kStatusPoint) return 0;
    points[j] = {p[0], p[1], p[2]};
    if (source) {
      entities[j] = create_marker_point(p);
    } else {
      entities[j] = Obj3D_CreatePoint(p[0], p[1], p[2]);
      if (entities[j]) zor_display_entity(entities[j]);
    }
  }
  return 1;
}

int AlignByTwoPointPairs(EntListNode* selection, int with_scaling) {
  const Point3d axis = view_axis();
  Point3d a[2], b[2];
  Obj3D *marks[2] = {}, *targets[2] = {};
  if (!AskTransformPoints(1, 2, marks, a)) return 0;
  for (;;) {
    if (!AskTransformPoints(0, 2, targets, b)) return 0;
    const Point3d va = flattened(vec3_sub(a[1], a[0]), axis), vb = flattened(vec3_sub(b[1], b[0]), axis);
    if (len(va) < kZeroLength || len(vb) < kZeroLength) {
      zor_error_message(kErrDegenerate);
      if (!AskTransformPoints(1, 2, marks, a)) return 0;
      continue;
    }
    const double ratio = len(vb) / len(va);
    double angle = vec3_angle(va, vb) * kRadToDeg;
    if (vec3_dot(vec3_cross(va, vb), axis) < 0) angle = -angle;
    const Point3d d = vec3_sub(b[0], a[0]);
    if (ask_transform_copies(kMaxCopies) != 1) return 0;
    drop_points(targets, 2);
    const Turn turn{axis, angle};
    if (!apply_alignment(selection, &turn, 1, a, marks, 2, ratio, with_scaling != 0, d)) return 0;
  }
}

int AlignByThreePointPairs(EntListNode* selection, int with_scaling) {
  Point3d a[3], b[3];
  Obj3D *marks[3] = {}, *targets[3] = {};
  if (!AskTransformPoints(1, 3, marks, a)) return 0;
  for (;;) {
    if (!AskTransformPoints(0, 3, targets, b)) return 0;
    const Point3d va = vec3_sub(a[1], a[0]), vb = vec3_sub(b[1], b[0]);
    if (len(va) < kZeroLength || len(vb) < kZeroLength) {
      zor_error_message(kErrDegenerate);
      if (!AskTransformPoints(1, 3, marks, a)) return 0;
      continue;
    }
    const double ratio = len(vb) / len(va);
    Turn turns[2];
    if (!ThreePairTurns(a, b, &turns[0].axis, &turns[0].degrees, &turns[1].axis, &turns[1].degrees)) {
      zor_error_message(kErrDegenerate);
      if (!AskTransformPoints(1, 3, marks, a)) return 0;
      continue;
    }
    const Point3d d = vec3_sub(b[0], a[0]);
    if (ask_transform_copies(kMaxCopies) != 1) return 0;
    drop_points(targets, 3);
    if (!apply_alignment(selection, turns, 2, a, marks, 3, ratio, with_scaling != 0, d)) return 0;
  }
}

}  // extern "C"
