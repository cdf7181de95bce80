/*
 * Stores and displays two kinds of surface: a patch net, which is a grid of Bezier control points,
 * and a curve net, which is a list of u curves and a list of v curves. In both, SetData copies
 * what it is given and passes it to AdoptData, which takes ownership and replaces the old
 * contents. Assign converts one surface into another by way of AcceptFrom. The UI classes turn
 * points, segments and whole patch nets into displayed entities through the entity bridge.
 */
#include "modelling/geomobj/surface_objects.h"

#include <new>

#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/views.h"
#include "modelling/geomobj/entity_bridge.h"

namespace zor::geomobj {

// ---- Common ----

SurfObj& SurfObj::Assign(const SurfObj& source) {
  // The empty check comes before the self check, so assigning an empty surface to itself throws
  // too; the target is still untouched at that point.
  if (source.IsEmpty()) throw UsingOfEmptyData{};
  if (&source != this) AcceptFrom(source);
  return *this;
}

void SurfObj::ShowGridTo(double U, double V, double du, double dv, int colour) {
  // A zero or negative step would keep the loops below from ending.
  if (U < 0 || du <= 0 || dv <= 0) return;
  for (double u = 0; u <= U; u += du) {
    if (V < 0) continue;
    for (double v = 0; v <= V; v += dv) ShowPointAt(u, v, colour);
  }
}

// ---- Patch net ----

void PatchNetSurf::SetData(int n1, int n2, const PointObj* a) {
  AdoptData(n1, n2, std::vector<PointObj>(a, a + static_cast<size_t>(n1) * n2));
}

// The vector must hold n1 * n2 points, as the other methods index it by i * v_count_ + j without a
// check.
void PatchNetSurf::AdoptData(int n1, int n2, std::vector<PointObj> a) {
  u_count_ = n1;
  v_count_ = n2;
  points_ = std::move(a);
}

void PatchNetSurf::ShowDefinition(int colour) {
  for (const PointObj& p : points_) ShowPoint(p, colour);
}

void PatchNetSurf::ShowGrid(double du, double dv, int colour) {
  // The limits are the span counts: 7 points give 2. An empty net gives a negative limit, and
  // nothing is drawn.
  ShowGridTo((u_count_ - 1.0) * 0.3333333333333333, (v_count_ - 1.0) * 0.3333333333333333, du, dv, colour);
}

namespace {

// A committed polyline entity through the points (a curve entity when
// as_curve, its points then read as Bezier control points).
void commit_polyline(const std::vector<PointObj>& pts, bool as_curve, int colour) {
  Obj3D* e = PointNetToEntity(static_cast<int>(pts.size()), pts.data(), as_curve ? kTypeSpline : kTypePolyline, 0);
  // A negative colour keeps the one the entity was created with; the control net passes -1 for
  // this.
  if (colour >= 0) e->colour = colour;
  Obj3D_Commit(e);
  zor_display_entity(e);
}

}  // namespace

void PatchNetSurf::PatchNet_ShowControlNet() {
  // A row is contiguous and can be taken as a range, while a column has to be gathered point by
  // point. A 4 x 7 net gives 4 row and 7 column polylines.
  for (int i = 0; i < u_count_; ++i)
    commit_polyline({points_.begin() + i * v_count_, points_.begin() + (i + 1) * v_count_}, false, -1);
  for (int j = 0; j < v_count_; ++j) {
    std::vector<PointObj> column;
    for (int i = 0; i < u_count_; ++i) column.push_back(points_[i * v_count_ + j]);
    commit_polyline(column, false, -1);
  }
}

void PatchNetSurf::PatchNet_IsoCurveEntities(int colour) {
  // Every third column lies on a patch border, where its points are the control points of a curve
  // on the surface: with 7 columns these are 0, 3 and 6.
  for (int j = 0; j < v_count_; j += 3) {
    std::vector<PointObj> column;
    for (int i = 0; i < u_count_; ++i) column.push_back(points_[i * v_count_ + j]);
    commit_polyline(column, true, colour);
  }
}

void PatchNetSurfUI::Show(int) {
  Obj3D* e = PointNetToEntity(u_count_, points_.data(), kTypeSurface, v_count_);
  Obj3D_Commit(e);
  zor_display_entity(e);
}

void PatchNetSurfUI::ShowPoint(const PointObj& p, int colour) { ShowPointObj(p, colour); }
void PatchNetSurfUI::ShowSegment(const PointObj& p, const PointObj& q, int colour) { ShowSegmentObj(p, q, colour); }

// ---- Curve net: data ----

void CurveNetSurf::SetData(const std::vector<const CurveObj*>& u_curves, const std::vector<const CurveObj*>& v_curves) {
  CurveList us, vs;
  // The curves are cloned, so the caller keeps its own and can pass the same path again for the
  // next profile.
  for (const CurveObj* c : u_curves) us.push_back(c->Clone());
  for (const CurveObj* c : v_curves) vs.push_back(c->Clone());
  AdoptData(std::move(us), std::move(vs));
}

void CurveNetSurf::AdoptData(CurveList u_curves, CurveList v_curves) {
  u_curves_ = std::move(u_curves);
  v_curves_ = std::move(v_curves);
  // The range comes from the first curve of each list alone, and an empty list gives 0.
  u_max_ = u_curves_.empty() ? 0 : u_curves_[0]->ParamMax();
  v_max_ = v_curves_.empty() ? 0 : v_curves_[0]->ParamMax();
  SetFrames();
}

void CurveNetSurf::WriteToCurveNet(CurveNetSurf& target) const {
  std::vector<const CurveObj*> us, vs;
  for (const auto& c : u_curves_) us.push_back(c.get());
  for (const auto& c : v_curves_) vs.push_back(c.get());
  target.SetData(us, vs);
}

namespace {

// Converts each curve to a new BezierClass object, so a clone holds Bezier curves whatever kind
// the source held.
template <class BezierClass>
CurveList bezier_forms(const CurveList& from) {
  CurveList out;
  for (const auto& c : from) {
    auto b = std::make_unique<BezierClass>();
    b->Assign(*c);
    out.push_back(std::move(b));
  }
  return out;
}

}  // namespace

std::unique_ptr<CurveNetSurf> CurveNetSurf::Clone() const {
  auto c = std::make_unique<CurveNetSurf>();
  // The view is copied before AdoptData, because that ends by setting the frames.
  c->work_view_ = work_view_;
  c->AdoptData(bezier_forms<BezierCurveObj>(u_curves_), bezier_forms<BezierCurveObj>(v_curves_));
  return c;
}

std::unique_ptr<CurveNetSurf> CurveNetSurfUI::Clone() const {
  auto c = std::make_unique<CurveNetSurfUI>();
  c->AdoptData(bezier_forms<BezierCurveObjUI>(u_curves_), bezier_forms<BezierCurveObjUI>(v_curves_));
  return c;
}

std::unique_ptr<CurveNetSurf> CurveNetSurf::CloneForPatchNet(int) const {
  auto c = std::make_unique<CurveNetSurf>();
  CurveList vs;
  for (const auto& v : v_curves_) {
    BezierCurveObj temp;
    // Refine is called on the Bezier form, so each v curve is converted first; the u curves are
    // converted but not refined.
    temp.Assign(*v);
    vs.push_back(temp.Refine(4));
  }
  c->work_view_ = work_view_;
  c->AdoptData(bezier_forms<BezierCurveObj>(u_curves_), std::move(vs));
  return c;
}

void CurveNetSurf::ShowDefinition(int colour) {
  for (auto& c : u_curves_) c->Show(colour);
  for (auto& c : v_curves_) c->Show(colour);
}

void CurveNetSurf::ShowGrid(double du, double dv, int colour) {
  // Stepping adds up rounding errors; the small margin keeps the last grid line from being lost
  // when the sum lands just above the limit.
  ShowGridTo(u_max_ + kEps, v_max_ + kEps, du, dv, colour);
}

void CurveNetSurfUI::Pick() {
  // The profile is taken without a direction question, the path with one. A failed pick throws
  // before AdoptData, leaving the present curves as they were.
  std::unique_ptr<CurveObj> profile = PickCurveObjAsIs(218);
  std::unique_ptr<CurveObj> path = PickCurveObj(217);
  CurveList us, vs;
  us.push_back(std::move(profile));
  vs.push_back(std::move(path));
  AdoptData(std::move(us), std::move(vs));
}

void CurveNetSurfUI::ShowPoint(const PointObj& p, int colour) { ShowPointObj(p, colour); }
void CurveNetSurfUI::ShowSegment(const PointObj& p, const PointObj& q, int colour) { ShowSegmentObj(p, q, colour); }
void CurveNetSurfUI::TakeWorkView() { work_view_ = GetWorkView(); }

}  // namespace zor::geomobj
