#pragma once
// Surface objects of the object family: the patch net (a grid of bicubic
// Bezier control points that becomes a model surface) and the curve net
// (a profile carried along a path by the curve-net sweep, turning with the
// path's heading about the work plane's normal and tilting with its slope).
// A curve net becomes a patch net by assignment.
#include <memory>
#include <vector>

#include "modelling/geomobj/geom_objects.h"

namespace zor::geomobj {

class PatchNetSurf;
class CurveNetSurf;

class SurfObj {
 public:
  virtual ~SurfObj() = default;
  // This := the source in this kind; UsingOfEmptyData when it is empty.
  SurfObj& Assign(const SurfObj& source);
  virtual void WriteToPatchNet(PatchNetSurf&) const {}
  virtual void WriteToCurveNet(CurveNetSurf&) const {}
  virtual PointObj Point(double, double, bool, bool) const { return {}; }
  virtual PointObj DerivU(double, double, bool, bool) const { return {}; }
  virtual PointObj DerivV(double, double, bool, bool) const { return {}; }
  virtual PointObj DerivUV(double, double, bool, bool) const { return {}; }
  virtual void Pick() { throw Error{}; }
  virtual void Show(int) { throw Error{}; }
  virtual void ShowDefinition(int colour) = 0;
  virtual void ShowGrid(double du, double dv, int colour) = 0;
  void ShowPointAt(double u, double v, int colour) { ShowPoint(Point(u, v, false, false), colour); }
  virtual bool IsEmpty() const = 0;
  virtual void ShowPoint(const PointObj&, int) { throw Error{}; }
  virtual void ShowSegment(const PointObj&, const PointObj&, int) { throw Error{}; }

 protected:
  virtual void AcceptFrom(const SurfObj& source) = 0;
  // Grid of ShowPointAt over [0, U] x [0, V] in added steps.
  void ShowGridTo(double U, double V, double du, double dv, int colour);
};

class PatchNetSurf : public SurfObj {
 public:
  int UCount() const { return u_count_; }
  int VCount() const { return v_count_; }
  const std::vector<PointObj>& Points() const { return points_; }
  void SetData(int n1, int n2, const PointObj* a);
  void AdoptData(int n1, int n2, std::vector<PointObj> a);
  void ShowDefinition(int colour) override;
  void ShowGrid(double du, double dv, int colour) override;
  bool IsEmpty() const override { return points_.empty(); }
  // Polylines through every row and every column of the control net.
  void PatchNet_ShowControlNet();
  // One curve entity per patch boundary along v (columns 0, 3, 6, ...).
  void PatchNet_IsoCurveEntities(int colour);

 protected:
  void AcceptFrom(const SurfObj& source) override { source.WriteToPatchNet(*this); }
  int u_count_ = 0, v_count_ = 0;
  std::vector<PointObj> points_;  // (i, j) at i * v_count_ + j
};

class PatchNetSurfUI : public PatchNetSurf {
 public:
  void Pick() override {}
  void Show(int colour) override;
  void ShowPoint(const PointObj& p, int colour) override;
  void ShowSegment(const PointObj& p, const PointObj& q, int colour) override;
};

using CurveList = std::vector<std::unique_ptr<CurveObj>>;

class CurveNetSurf : public SurfObj {
 public:
  // Clones (SetData) or takes (AdoptData) the curves, then sets up the
  // frames of the sweep; DividingByZero for a degenerate start tangent.
  void SetData(const std::vector<const CurveObj*>& u_curves, const std::vector<const CurveObj*>& v_curves);
  void AdoptData(CurveList u_curves, CurveList v_curves);
  void WriteToPatchNet(PatchNetSurf& target) const override;  // CurveNet_ToPatchNet
  void WriteToCurveNet(CurveNetSurf& target) const override;
  PointObj Point(double u, double v, bool su, bool sv) const override;
  PointObj DerivU(double u, double v, bool su, bool sv) const override;
  PointObj DerivV(double u, double v, bool su, bool sv) const override;
  PointObj DerivUV(double u, double v, bool su, bool sv) const override;
  void ShowDefinition(int colour) override;
  void ShowGrid(double du, double dv, int colour) override;
  bool IsEmpty() const override { return u_curves_.empty() && v_curves_.empty(); }
  virtual std::unique_ptr<CurveNetSurf> Clone() const;
  // A plain copy in Bezier form whose path spans are each refined into 4.
  std::unique_ptr<CurveNetSurf> CloneForPatchNet(int k) const;
  virtual void TakeWorkView() {}
  void SetWorkView(int view) { work_view_ = view; }
  int WorkView() const { return work_view_; }
  double UMax() const { return u_max_; }
  double VMax() const { return v_max_; }
  int UCurveCount() const { return static_cast<int>(u_curves_.size()); }
  int VCurveCount() const { return static_cast<int>(v_curves_.size()); }
  const CurveObj& UCurve(int i) const { return *u_curves_[i]; }
  const CurveObj& VCurve(int i) const { return *v_curves_[i]; }

 protected:
  void AcceptFrom(const SurfObj& source) override { source.WriteToCurveNet(*this); }
  void SetFrames();  // CurveNet_SetFrames
  struct Sweep;      // the sweep matrix and its derivative at one v
  Sweep SweepAt(double v, bool sv) const;
  PointObj ProfileQ(double u, bool su) const;

  double u_max_ = 0, v_max_ = 0;
  CurveList u_curves_, v_curves_;
  int work_view_ = 0;
  PointObj start_tangent_;
  Matrix4Obj to_origin_, from_origin_, to_canonical_, from_canonical_, work_to_xy_, xy_to_work_;
};

class CurveNetSurfUI : public CurveNetSurf {
 public:
  void Pick() override;
  void Show(int) override {}
  void ShowPoint(const PointObj& p, int colour) override;
  void ShowSegment(const PointObj& p, const PointObj& q, int colour) override;
  std::unique_ptr<CurveNetSurf> Clone() const override;
  void TakeWorkView() override;
};

}  // namespace zor::geomobj
