// Weak stand-ins for the neighbours of the display (see display_neighbours.h).
#include "display_neighbours.h"

#include <algorithm>

#include "model/entity_data.h"
#include "model/views.h"

#define ZOR_WEAK extern "C" __attribute__((weak))

// Points, lines, polylines and chains through their own points, the
// parameter spread evenly over the segments; other types leave p alone.
ZOR_WEAK void Obj3D_EvalPoint(Obj3D* e, double t, double p[3], double d1[3], double d2[3]) {
  if (!e) return;
  for (int k = 0; k < 3; ++k) d1[k] = d2[k] = 0;
  const Point3d* pts = nullptr;
  int n = 0;
  std::vector<Point3d> chain;
  if (CurveRecord* c = CurveOf(e); c && !(e->type & kTypeSpline)) {
    pts = c->points;
    n = c->count;
  } else if (PointChain* ch = ChainOf(e)) {
    for (PointNode* node = ch->head; node; node = node->next) chain.push_back(node->point);
    pts = chain.data();
    n = static_cast<int>(chain.size());
  }
  if (n < 1) return;
  double s = std::clamp(t, 0.0, 1.0) * (n - 1);
  int i = std::min(static_cast<int>(s), std::max(0, n - 2));
  double f = n > 1 ? s - i : 0.0;
  const Point3d& a = pts[i];
  const Point3d& b = pts[std::min(i + 1, n - 1)];
  p[0] = a.x + f * (b.x - a.x);
  p[1] = a.y + f * (b.y - a.y);
  p[2] = a.z + f * (b.z - a.z);
}

// The stored boxes of the shown entities, rotated in the arbitrary view.
ZOR_WEAK void GetSceneExtents(double min[3], double max[3]) {
  bool first = true;
  auto add = [&](double x, double y, double z) {
    if (GetCurrentView() == 3) view_transform_point(&x, &y, &z);
    const double v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
      if (first || v[k] < min[k]) min[k] = v[k];
      if (first || v[k] > max[k]) max[k] = v[k];
    }
    first = false;
  };
  for (EntityList* list : {&zor::model::model_list(), &zor::model::pending_list()})
    for (Obj3D* e = list->head; e; e = e->next) {
      if (!(e->state & kStateVisible)) continue;
      for (int c = 0; c < 8; ++c)
        add((c & 1 ? e->ext_max : e->ext_min)[0], (c & 2 ? e->ext_max : e->ext_min)[1],
            (c & 4 ? e->ext_max : e->ext_min)[2]);
    }
  if (first) {
    for (int k = 0; k < 3; ++k) min[k] = max[k] = 0;
  }
  for (int k = 0; k < 3; ++k)
    if (max[k] - min[k] <= 0) max[k] = min[k] + 100;
}

ZOR_WEAK int DrawEntityGL(Obj3D* e) { return gks_draw_entity(e); }
ZOR_WEAK void RedrawGL() {}
ZOR_WEAK void RedrawGLKeepCurves() {}
ZOR_WEAK void DrawDirectionArrows() {}
ZOR_WEAK void RedrawPlaybackTool() {}
ZOR_WEAK void RedrawPlaybackMarks() {}
