// Curves of OpenCASCADE as the model's splines of cubic Bezier spans.
#include "curve_spans.h"

#include <GeomAbs_Shape.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_TrimmedCurve.hxx>

namespace trans {
namespace {

constexpr int kMaxSpans = 2000;

}  // namespace

// A curve's piece from first to last as cubic Bezier spans sharing their
// joints; empty when it cannot be approximated.
std::vector<P3> cubic_spans(const Handle(Geom_Curve) & c, double first, double last) {
  Handle(Geom_TrimmedCurve) piece = new Geom_TrimmedCurve(c, first, last);
  Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(piece);
  if (b->Degree() > 3 || b->IsRational()) {
    GeomConvert_ApproxCurve approx(piece, kTolerance, GeomAbs_C1, kMaxSpans, 3);
    if (!approx.HasResult()) return {};
    b = approx.Curve();
  }
  GeomConvert_BSplineCurveToBezierCurve spans(b);
  std::vector<P3> out;
  for (int k = 1; k <= spans.NbArcs(); ++k) {
    Handle(Geom_BezierCurve) arc = spans.Arc(k);
    if (arc->Degree() < 3) arc->Increase(3);
    for (int i = out.empty() ? 1 : 2; i <= 4; ++i) {
      const gp_Pnt& p = arc->Pole(i);
      out.push_back({p.X(), p.Y(), p.Z()});
    }
  }
  return out;
}

}  // namespace trans
