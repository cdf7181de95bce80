// The shapes OpenCASCADE's IGES reader transfers, turned into model items:
// free vertices become points, free edges lines, polylines or splines of
// cubic Bezier spans, faces rational B-spline surfaces trimmed by their
// wires.
#include "iges_shapes.h"
#include "curve_spans.h"

#include <fstream>
#include <string_view>

#include <BRepAdaptor_Curve.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GeomAbs_Shape.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <TopTools_MapOfShape.hxx>
#include <algorithm>
#include <cmath>

namespace trans {
namespace {

constexpr int kMaxSpans = 2000;
constexpr int kMaxSurfaceDegree = 3;
constexpr int kLoopSamples = 16;  // points per smooth piece of a trimming edge, ends included

P3 p3(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

// A circle or a piece of one keeps its shape beside its spline, for the
// drawing, which holds arcs as arcs.
void circle_shape(const Handle(Geom_Circle) & circle, const Handle(Geom_Curve) & c, double first, double last,
                  CurveItem& item) {
  ArcShape& a = item.arc;
  const gp_Dir n = circle->Axis().Direction();
  a.centre = p3(circle->Location());
  a.normal = {n.X(), n.Y(), n.Z()};
  a.radius = circle->Radius();
  a.start = p3(c->Value(first));
  a.middle = p3(c->Value(0.5 * (first + last)));
  a.end = p3(c->Value(last));
  a.whole = last - first >= 2 * M_PI - 1e-9;
  bool finite = std::isfinite(a.radius);
  for (const P3& p : {a.centre, a.normal, a.start, a.middle, a.end})
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  item.is_arc = finite && a.radius > 0;
}

// A free edge as a line, a polyline (a B-spline of degree 1) or a spline.
bool edge_item(const TopoDS_Edge& e, CurveItem& item) {
  double first = 0, last = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
  if (c.IsNull() || !(last > first)) return false;
  Handle(Geom_Curve) basis = c;
  while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
  if (basis->IsKind(STANDARD_TYPE(Geom_Line))) {
    item.type = kItemLine;
    item.points = {p3(c->Value(first)), p3(c->Value(last))};
    return true;
  }
  Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(basis);
  if (!b.IsNull() && b->Degree() == 1) {
    item.type = kItemPolyline;
    item.points.push_back(p3(c->Value(first)));
    for (int i = 1; i <= b->NbKnots(); ++i) {
      const double t = b->Knot(i);
      if (t > first && t < last) item.points.push_back(p3(b->Value(t)));
    }
    item.points.push_back(p3(c->Value(last)));
    return true;
  }
  item.type = kItemSpline;
  item.points = cubic_spans(c, first, last);
  if (Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(basis); !circle.IsNull())
    circle_shape(circle, c, first, last, item);
  return item.points.size() >= 4;
}

// The face's surface over its parameter box as a B-spline of degree 3 at
// most.
Handle(Geom_BSplineSurface) face_surface(const TopoDS_Face& f, double box[4]) {
  Handle(Geom_Surface) s = BRep_Tool::Surface(f);
  if (s.IsNull()) return {};
  BRepTools::UVBounds(f, box[0], box[1], box[2], box[3]);
  if (!(box[1] > box[0]) || !(box[3] > box[2])) return {};
  Handle(Geom_Surface) bounded = new Geom_RectangularTrimmedSurface(s, box[0], box[1], box[2], box[3]);
  Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(bounded);
  if (b->UDegree() > kMaxSurfaceDegree || b->VDegree() > kMaxSurfaceDegree) {
    GeomConvert_ApproxSurface approx(bounded, kTolerance, GeomAbs_C1, GeomAbs_C1, kMaxSurfaceDegree,
                                     kMaxSurfaceDegree, kMaxSpans, 0);
    if (!approx.HasResult()) return {};
    b = approx.Surface();
  }
  return b;
}

void surface_data(const Handle(Geom_BSplineSurface) & b, SurfaceItem& s) {
  s.u_order = b->UDegree() + 1, s.v_order = b->VDegree() + 1;
  s.u_count = b->NbUPoles(), s.v_count = b->NbVPoles();
  TColStd_Array1OfReal uk(1, b->NbUPoles() + b->UDegree() + 1), vk(1, b->NbVPoles() + b->VDegree() + 1);
  b->UKnotSequence(uk);
  b->VKnotSequence(vk);
  for (int i = uk.Lower(); i <= uk.Upper(); ++i) s.u_knots.push_back(uk(i));
  for (int i = vk.Lower(); i <= vk.Upper(); ++i) s.v_knots.push_back(vk(i));
  for (int i = 1; i <= s.u_count; ++i)
    for (int j = 1; j <= s.v_count; ++j) {
      s.poles.push_back(p3(b->Pole(i, j)));
      s.weights.push_back(b->Weight(i, j));
    }
  b->Bounds(s.interval[0], s.interval[1], s.interval[2], s.interval[3]);
}

// The parameters at which an edge is sampled, in the wire's direction:
// every piece between its corners (where it is not smooth) at the same
// number of points, the corners themselves included.
std::vector<double> edge_samples(const BRepAdaptor_Curve& c, bool reversed) {
  const int pieces = c.NbIntervals(GeomAbs_C1);
  TColStd_Array1OfReal breaks(1, pieces + 1);
  c.Intervals(breaks, GeomAbs_C1);
  std::vector<double> ts;
  for (int i = 1; i <= pieces; ++i)
    for (int k = i == 1 ? 0 : 1; k < kLoopSamples; ++k)
      ts.push_back(breaks(i) + (breaks(i + 1) - breaks(i)) * k / (kLoopSamples - 1));
  if (reversed) std::reverse(ts.begin(), ts.end());
  return ts;
}

// The wires of the face as points of the B-spline's parameters scaled to
// 0..1, the outer wire first. The points are found on the B-spline itself,
// since its parameters need not be those of the face's own surface.
void face_loops(const TopoDS_Face& f, const Handle(Geom_BSplineSurface) & b, SurfaceItem& s) {
  Handle(ShapeAnalysis_Surface) on = new ShapeAnalysis_Surface(b);
  const double* box = s.interval;
  const TopoDS_Wire outer = BRepTools::OuterWire(f);
  std::vector<std::vector<P3>> inner;
  for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) {
    const TopoDS_Wire& wire = TopoDS::Wire(w.Current());
    std::vector<P3> loop;
    gp_Pnt2d last_uv;
    for (BRepTools_WireExplorer x(wire, f); x.More(); x.Next()) {
      const TopoDS_Edge& e = x.Current();
      BRepAdaptor_Curve c(e, f);
      const std::vector<double> ts = edge_samples(c, x.Orientation() == TopAbs_REVERSED);
      for (size_t k = loop.empty() ? 0 : 1; k < ts.size(); ++k) {
        const gp_Pnt p = c.Value(ts[k]);
        last_uv = loop.empty() ? on->ValueOfUV(p, kTolerance) : on->NextValueOfUV(last_uv, p, kTolerance);
        loop.push_back({(last_uv.X() - box[0]) / (box[1] - box[0]), (last_uv.Y() - box[2]) / (box[3] - box[2]), 0});
      }
    }
    if (loop.size() < 3) continue;
    loop.back() = loop.front();
    if (wire.IsSame(outer))
      s.loops.insert(s.loops.begin(), loop);
    else
      inner.push_back(loop);
  }
  for (auto& l : inner) s.loops.push_back(std::move(l));
}

bool finite(const std::vector<P3>& points) {
  for (const P3& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

bool finite(const std::vector<double>& values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// A surface the model can hold: finite numbers, positive weights, knots
// that never decrease and an interval inside them.
bool sound(const SurfaceItem& s) {
  if (!finite(s.poles) || !finite(s.u_knots) || !finite(s.v_knots) || !finite(s.weights)) return false;
  for (double w : s.weights)
    if (!(w > 0)) return false;
  for (const auto* k : {&s.u_knots, &s.v_knots})
    for (size_t i = 1; i < k->size(); ++i)
      if ((*k)[i] < (*k)[i - 1]) return false;
  for (const auto& loop : s.loops)
    if (!finite(loop)) return false;
  return std::isfinite(s.interval[0]) && std::isfinite(s.interval[1]) && std::isfinite(s.interval[2]) &&
         std::isfinite(s.interval[3]) && s.interval[1] > s.interval[0] && s.interval[3] > s.interval[2];
}

bool face_item(const TopoDS_Face& f, SurfaceItem& s) {
  double box[4];
  Handle(Geom_BSplineSurface) b = face_surface(f, box);
  if (b.IsNull()) return false;
  surface_data(b, s);
  face_loops(f, b, s);
  return sound(s);
}

// Once: the reader's reports go to the translator's messages, not to the
// program's standard output, and a B-spline curve stays one curve (the
// model's polylines and splines are joined pieces, not split at their
// corners).
void setup() {
  static const bool done = [] {
    Message::DefaultMessenger()->ChangePrinters().Clear();
    IGESControl_Controller::Init();
    Interface_Static::SetIVal("read.iges.bspline.continuity", 0);
    return true;
  }();
  (void)done;
}

// Whether the file keeps the fixed form of IGES records: lines of 73 to 80
// columns of printable characters, the section letter in column 73, the
// sections S, G, D, P and T in that order, the directory in pairs of lines
// and one terminate line at the end. OpenCASCADE's parser trusts that form
// (a longer line overruns its buffers), so a file without it never reaches
// the parser.
bool iges_records_sound(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  static constexpr std::string_view kSections = "SGDPT";
  size_t section = 0, directory_lines = 0, terminate_lines = 0, lines = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() && in.peek() == std::char_traits<char>::eof()) break;
    if (line.size() < 73 || line.size() > 80 || terminate_lines > 0) return false;
    for (unsigned char c : line)
      if (c < 0x20 || c == 0x7F) return false;
    const size_t at = kSections.find(line[72]);
    if (at == std::string_view::npos || at < section) return false;
    section = at;
    directory_lines += line[72] == 'D';
    terminate_lines += line[72] == 'T';
    ++lines;
  }
  return lines > 0 && directory_lines % 2 == 0 && terminate_lines == 1;
}

}  // namespace

ReadResult read_iges_items(const std::string& path, const BreakTest& stop, ModelItems& items, bool surfaces) {
  setup();
  if (!iges_records_sound(path)) return ReadResult::Unreadable;
  try {
    IGESControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return ReadResult::Unreadable;
    // A text without a single entry of the directory section is no IGES
    // file, whatever the reader made of it.
    if (reader.Model().IsNull() || reader.Model()->NbEntities() == 0) return ReadResult::Unreadable;
    if (stop && stop()) return ReadResult::Stopped;
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    if (shape.IsNull()) return ReadResult::Empty;
    for (TopExp_Explorer x(shape, TopAbs_VERTEX, TopAbs_EDGE); x.More(); x.Next()) {
      CurveItem point{kItemPoint, {p3(BRep_Tool::Pnt(TopoDS::Vertex(x.Current())))}};
      if (finite(point.points))
        items.curves.push_back(std::move(point));
      else
        ++items.skipped;
    }
    // For a drawing, the edges of a free wire (a composite curve) in the
    // wire's order, as one chain; then every other free edge.
    TopTools_MapOfShape chained;
    int chain = 0;
    for (TopExp_Explorer w(shape, TopAbs_WIRE, TopAbs_FACE); !surfaces && w.More(); w.Next()) {
      ++chain;
      for (BRepTools_WireExplorer x(TopoDS::Wire(w.Current())); x.More(); x.Next()) {
        if (stop && stop()) return ReadResult::Stopped;
        if (!chained.Add(x.Current())) continue;
        CurveItem c;
        c.chain = chain;
        c.reversed = x.Orientation() == TopAbs_REVERSED;
        if (edge_item(x.Current(), c) && finite(c.points))
          items.curves.push_back(std::move(c));
        else
          ++items.skipped;
      }
    }
    for (TopExp_Explorer x(shape, TopAbs_EDGE, TopAbs_FACE); x.More(); x.Next()) {
      if (stop && stop()) return ReadResult::Stopped;
      if (chained.Contains(x.Current())) continue;
      CurveItem c;
      if (edge_item(TopoDS::Edge(x.Current()), c) && finite(c.points))
        items.curves.push_back(std::move(c));
      else
        ++items.skipped;
    }
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
      if (stop && stop()) return ReadResult::Stopped;
      if (!surfaces) {
        ++items.skipped;
        continue;
      }
      SurfaceItem s;
      if (face_item(TopoDS::Face(x.Current()), s))
        items.surfaces.push_back(std::move(s));
      else
        ++items.skipped;
    }
  } catch (const Standard_Failure&) {
    return ReadResult::Unreadable;
  }
  return items.curves.empty() && items.surfaces.empty() ? ReadResult::Empty : ReadResult::Read;
}

}  // namespace trans
