#include "lib2d/exchange/core_objects.h"

#include <cmath>
#include <vector>

#include "lib2d/bezier_nodes.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/exchange/spline_spans.h"
#include "model/work_planes.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr int kArcNodes = 13;

struct Conversion {
  Obj3D* plane = nullptr;
  void* object = nullptr;
  std::vector<double> points;  // x, y, z per point; `count` of them are the chain
  int count = 0;
};
Conversion& C() {
  static Conversion c;
  return c;
}

// A point of the detail's plane in model space, at height 0.
void Append(double x, double y) {
  Conversion& c = C();
  double n[3], ax[3], ay[3], o[3];
  get_plane_frame(n, ax, ay, o);
  const size_t at = 3 * static_cast<size_t>(c.count);
  if (c.points.size() < at + 3) c.points.resize(at + 3);
  for (int k = 0; k < 3; ++k) c.points[at + k] = o[k] + x * ax[k] + y * ay[k];
  ++c.count;
}

void AppendSpan(const double xs[4], const double ys[4], void*) {
  for (int i = 0; i < 4; ++i) Append(xs[i], ys[i]);
}

void AppendNodes(const SplineData2D& s) {
  // A chain of spans: the joints appear once.
  bool first = true;
  ForEachSplineSpan(
      s,
      [](const double xs[4], const double ys[4], void* u) {
        bool& f = *static_cast<bool*>(u);
        if (!f) --C().count;
        f = false;
        AppendSpan(xs, ys, nullptr);
      },
      &first);
}

void WithTarget(void* object, Obj3D* plane, void (*out)(void*), void* arg) {
  BeginCoreConversion(plane);
  SetCoreConversionObject(object);
  SetPrimitiveOutput(kPrimCoreObjects);
  out(arg);
  SetPrimitiveOutput(kPrimNone);
  EndCoreConversion();
}

}  // namespace

void BeginCoreConversion(Obj3D* plane) {
  C().plane = plane;
  C().count = 0;
}

void EndCoreConversion() {
  Conversion& c = C();
  std::vector<double>().swap(c.points);
  c.count = 0;
  c.object = nullptr;
}

void SetCoreConversionObject(void* object) { C().object = object; }

void CoreConvBeginPath() { C().count = 0; }

void CoreConvEndPath() {
  Conversion& c = C();
  if (c.count >= 4) ConvertSpline2D(c.points.data(), c.count, c.object, c.plane);
  c.count = 0;
}

void CoreConvDropLast() {
  if (C().count > 0) --C().count;
}

// A line is one straight span; one too short to draw adds no point but
// balances the drop made before it.
void CoreConvLine(double x1, double y1, double x2, double y2) {
  if (std::fabs(x2 - x1) < kTiny && std::fabs(y2 - y1) < kTiny) {
    ++C().count;
    return;
  }
  const double xs[4] = {x1, 0.7 * x1 + 0.3 * x2, 0.3 * x1 + 0.7 * x2, x2};
  const double ys[4] = {y1, 0.7 * y1 + 0.3 * y2, 0.3 * y1 + 0.7 * y2, y2};
  AppendSpan(xs, ys, nullptr);
}

void CoreConvArc(double x1, double y1, double xm, double ym, double x2, double y2) {
  SplineNode2D nodes[kArcNodes];
  SplineData2D arc{};
  arc_to_bezier(x1, y1, xm, ym, x2, y2, &arc, nodes);
  AppendNodes(arc);
}

void CoreConvSpline(const SplineData2D* spline) {
  if (spline) AppendNodes(*spline);
}

void CoreConvBezier(const double xs[4], const double ys[4]) { AppendSpan(xs, ys, nullptr); }

int CoreConvCount() { return C().count; }

void ConvertTextToCore(Text2D* text, Obj3D* plane) {
  if (!text) return;
  WithTarget(text, plane, [](void* t) { OutputTextStrokes(static_cast<Text2D*>(t)); }, text);
}

void ConvertDimensionTextToCore(Dimension2D* d, Obj3D* plane) {
  if (!d) return;
  d->text.colour = d->colour;
  WithTarget(d, plane,
             [](void* p) {
               const auto* dim = static_cast<Dimension2D*>(p);
               OutputDimensionTextStrokes(&dim->text, dim->upper_dev, dim->lower_dev);
             },
             d);
}

}  // namespace zor2d
