// The curve-net sweep: the first profile is carried along the first path,
// turning with the path's heading about the work plane's normal and
// tilting with the change of its slope, and keeps its place relative to
// the path's start. Its Bezier patch net is built cell by cell from the
// points, first derivatives and twists at the cell corners.
#include <cmath>

#include "modelling/geomobj/surface_objects.h"

namespace zor::geomobj {
namespace {

enum class Axis { X, Y, Z };

Matrix4Obj rot(Axis axis, double a) {
  Matrix4Obj m;
  if (axis == Axis::X) m.RotX(a);
  else if (axis == Axis::Y) m.RotY(a);
  else m.RotZ(a);
  return m;
}

Matrix4Obj translation(const PointObj& p) {
  Matrix4Obj m;
  m.Translation(p);
  return m;
}

// Drops the translation row (the fourth entry of row 3 as well).
Matrix4Obj without_translation(Matrix4Obj m) {
  for (double& e : m.m[3]) e = 0;
  return m;
}

}  // namespace

// The sweep matrix F at v and its derivative F' (both with the path's
// displacement, respectively tangent, in the fourth row).
struct CurveNetSurf::Sweep {
  Matrix4Obj F, dF;
};

void CurveNetSurf::SetFrames() {
  TakeWorkView();
  if (u_curves_.empty() || v_curves_.empty()) throw UsingOfEmptyData{};
  const CurveObj& path = *v_curves_[0];
  const PointObj p0 = path.Point(0, false);
  to_origin_ = translation(p0 * -1.0);
  from_origin_ = translation(p0);
  // ±π/2 as the signed angles between unit axes, acos(0) with its sign.
  const double quarter = PointObj(1, 0, 0).SignedAngleXY(PointObj(0, 1, 0));
  if (work_view_ == 1) {
    work_to_xy_ = rot(Axis::X, quarter).Product(rot(Axis::Z, quarter));
    xy_to_work_ = rot(Axis::Z, -quarter).Product(rot(Axis::X, -quarter));
  } else if (work_view_ == 2) {
    work_to_xy_ = rot(Axis::X, -quarter).Product(rot(Axis::Y, -quarter));
    xy_to_work_ = rot(Axis::Y, quarter).Product(rot(Axis::X, quarter));
  } else {
    work_to_xy_ = Matrix4Obj::Identity();
    xy_to_work_ = Matrix4Obj::Identity();
  }
  const PointObj T = path.Deriv1(0, false);
  const double len = T.Length();
  if (len < kEps) throw DividingByZero{};
  start_tangent_ = T / len;
  const double alpha = start_tangent_.Transform(work_to_xy_).SignedAngleXY(PointObj(1, 0, 0));
  to_canonical_ = work_to_xy_.Product(rot(Axis::Z, alpha));
  from_canonical_ = rot(Axis::Z, -alpha).Product(xy_to_work_);
}

CurveNetSurf::Sweep CurveNetSurf::SweepAt(double v, bool sv) const {
  const CurveObj& V = *v_curves_[0];
  const PointObj D = (V.Point(v, sv) - V.Point(0, false)).Transform(to_canonical_);
  const PointObj T = V.Deriv1(v, sv).Transform(to_canonical_);
  const PointObj A = V.Deriv2(v, sv).Transform(to_canonical_);
  const PointObj T0 = start_tangent_.Transform(to_canonical_);
  const double L0 = T0.Length();
  const double c0 = T0.x / L0, s0 = T0.z / L0;
  const double h = std::sqrt(T.x * T.x + T.y * T.y);
  // A tangent without a horizontal part has no heading.
  if (h < kEps) throw DividingByZero{};
  const double L = T.Length();
  const double cx = T.x / h, cy = T.y / h, ce = h / L, se = T.z / L;
  const double K = c0 * ce + s0 * se, S = s0 * ce - c0 * se;
  const double dh = (A.x * T.x + A.y * T.y) / h, dL = A.Dot(T) / L;
  const double dcx = (A.x - cx * dh) / h, dcy = (A.y - cy * dh) / h;
  const double dce = (dh - ce * dL) / L, dse = (A.z - se * dL) / L;
  const double dK = c0 * dce + s0 * dse, dS = s0 * dce - c0 * dse;
  Sweep s;
  s.F.Set({K * cx, K * cy, S, 0, -cy, cx, 0, 0, S * cx, S * cy, K, 0, D.x, D.y, D.z, 1});
  s.dF.Set({dK * cx + K * dcx, dK * cy + K * dcy, dS, 0, -dcy, dcx, 0, 0, dS * cx + S * dcx, dS * cy + S * dcy, dK,
            0, T.x, T.y, T.z, 0});
  return s;
}

PointObj CurveNetSurf::ProfileQ(double u, bool su) const {
  return u_curves_[0]->Point(u, su).Transform(to_origin_).Transform(to_canonical_);
}

PointObj CurveNetSurf::Point(double u, double v, bool su, bool sv) const {
  if (IsEmpty()) throw UsingOfEmptyData{};
  return ProfileQ(u, su).Transform(SweepAt(v, sv).F).Transform(from_canonical_).Transform(from_origin_);
}

PointObj CurveNetSurf::DerivU(double u, double v, bool su, bool sv) const {
  if (IsEmpty()) throw UsingOfEmptyData{};
  const PointObj Qu = u_curves_[0]->Deriv1(u, su).Transform(to_canonical_);
  return Qu.Transform(without_translation(SweepAt(v, sv).F)).Transform(from_canonical_);
}

PointObj CurveNetSurf::DerivV(double u, double v, bool su, bool sv) const {
  if (IsEmpty()) throw UsingOfEmptyData{};
  return ProfileQ(u, su).Transform(SweepAt(v, sv).dF).Transform(from_canonical_);
}

PointObj CurveNetSurf::DerivUV(double u, double v, bool su, bool sv) const {
  if (IsEmpty()) throw UsingOfEmptyData{};
  const PointObj Qu = u_curves_[0]->Deriv1(u, su).Transform(to_canonical_);
  return Qu.Transform(without_translation(SweepAt(v, sv).dF)).Transform(from_canonical_);
}

// CurveNet_ToPatchNet: each cell spans one unit of u and of v, so the edge
// control points lie a third of the derivatives away and the twists enter
// with a ninth. Along v a cell takes the derivative's direction from the
// row below, so neighbouring rows meet with one tangent.
void CurveNetSurf::WriteToPatchNet(PatchNetSurf& target) const {
  const std::unique_ptr<CurveNetSurf> C = CloneForPatchNet(4);
  const int nu = C->u_curves_[0]->Count(), nv = C->v_curves_[0]->Count();
  std::vector<PointObj> P(static_cast<size_t>(nu) * nv);
  auto at = [&P, nv](int i, int j) -> PointObj& { return P[static_cast<size_t>(i) * nv + j]; };
  for (int j = 0; j < nv - 1; j += 3)
    for (int i = 0; i < nu - 1; i += 3) {
      const double ua = i * 0.3333333333333333, ub = ua + 1, va = j * 0.3333333333333333, vb = va + 1;
      at(i, j) = C->Point(ua, va, false, false);
      at(i, j + 3) = C->Point(ua, vb, false, true);
      at(i + 3, j) = C->Point(ub, va, true, false);
      at(i + 3, j + 3) = C->Point(ub, vb, true, true);
      const PointObj Uaa = C->DerivU(ua, va, false, false), Uab = C->DerivU(ua, vb, false, true);
      const PointObj Uba = C->DerivU(ub, va, true, false), Ubb = C->DerivU(ub, vb, true, true);
      PointObj Vaa = C->DerivV(ua, va, false, false), Vba = C->DerivV(ub, va, true, false);
      const PointObj Vab = C->DerivV(ua, vb, false, true), Vbb = C->DerivV(ub, vb, true, true);
      if (j > 0) {
        const PointObj Wa = C->DerivV(ua, va, false, true), Wb = C->DerivV(ub, va, true, true);
        Vaa = Wa * Vaa.Length() / Wa.Length();
        Vba = Wb * Vba.Length() / Wb.Length();
      }
      at(i + 1, j) = at(i, j) + Uaa / 3.0;
      at(i + 2, j) = at(i + 3, j) - Uba / 3.0;
      at(i + 1, j + 3) = at(i, j + 3) + Uab / 3.0;
      at(i + 2, j + 3) = at(i + 3, j + 3) - Ubb / 3.0;
      at(i, j + 1) = at(i, j) + Vaa / 3.0;
      at(i, j + 2) = at(i, j + 3) - Vab / 3.0;
      at(i + 3, j + 1) = at(i + 3, j) + Vba / 3.0;
      at(i + 3, j + 2) = at(i + 3, j + 3) - Vbb / 3.0;
      const PointObj Taa = C->DerivUV(ua, va, false, false), Tab = C->DerivUV(ua, vb, false, true);
      const PointObj Tba = C->DerivUV(ub, va, true, false), Tbb = C->DerivUV(ub, vb, true, true);
      at(i + 1, j + 1) = at(i + 1, j) + at(i, j + 1) - at(i, j) + Taa / 9.0;
      at(i + 2, j + 1) = at(i + 2, j) + at(i + 3, j + 1) - at(i + 3, j) - Tba / 9.0;
      at(i + 1, j + 2) = at(i, j + 2) + at(i + 1, j + 3) - at(i, j + 3) - Tab / 9.0;
      at(i + 2, j + 2) = at(i + 2, j + 3) + at(i + 3, j + 2) - at(i + 3, j + 3) + Tbb / 9.0;
    }
  target.AdoptData(nu, nv, std::move(P));
}

}  // namespace zor::geomobj
