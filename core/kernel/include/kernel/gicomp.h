#pragma once
// Piecewise curve: an ordered chain of owned curves, each mapped linearly
// onto a stretch [t0, t1] of one global parameter range. The composite
// stores clones of the curves it is given.
//
// Derivatives are those of the piece curves with respect to their own
// parameters, not chain-ruled through the piece's mapping: callers use
// them as directions only, and on pieces appended whole the two
// parameters advance at the same rate anyway.
#include "base/export.h"
#include "kernel/curve.h"
#include "kernel/list_prg.h"

// One piece: its curve over the curve's own whole range, mapped onto [t0, t1].
class CompCurveSeg {
 public:
  CompCurveSeg() = default;
  CompCurveSeg(const CompCurveSeg&) = delete;
  CompCurveSeg& operator=(const CompCurveSeg&) = delete;
  ~CompCurveSeg();

  // Takes ownership of curve (deleting the one held so far).
  void set(giCurve* curve, double t0, double t1);
  void set_params(double t0, double t1);
  giCurve* curve() const { return curve_; }
  double t0() const { return t0_; }
  double t1() const { return t1_; }
  double to_local(double u) const;
  double to_global(double s) const;

 private:
  void update_scale();

  giCurve* curve_ = nullptr;
  double t0_ = 0.0, t1_ = 0.0;
  double scale_ = 1.0;  // local length per global length
};

class ZOR3D_API giCompCurve : public giCurve {
  GI_DECLARE_CLASS(giCompCurve)

 public:
  giCompCurve() = default;
  giCompCurve(const giCompCurve&) = delete;
  giCompCurve& operator=(const giCompCurve&) = delete;
  ~giCompCurve() override;

  int num_segs() const { return pieces_.count(); }
  int is_empty() const { return pieces_.is_empty() ? 1 : 0; }
  giCurve* seg(int i) const;
  CompCurveSeg* piece(int i) const;
  void clear();
  // Deletes piece i. The other pieces keep their parameters, so removing an
  // inner piece leaves a gap that the caller closes.
  void remove(int i);

  giCurve* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override { return the_u_start; }
  double u_end() const override { return the_u_end; }
  double piece_start(double u) const override;
  double piece_end(double u) const override;
  int is_valid() const override { return is_empty() ? 0 : 1; }
  Vector3 value(double u) const override;
  void derivs(Vector3 out[], int order, double u) const override;
  Vector3 deriv1(double u) const override;
  Vector3 deriv2(double u) const override;
  double length(double tol) const override;
  double arc_length(double t0, double t1, double tol) const override;
  double len2param(double t0, double len, double tol) const override;
  int closest_point(double* u_out, double u0, double u1, const Vector3& p,
                    double tol) const override;

  // Index of the piece holding u (a joint belongs to the piece starting there).
  virtual int param2index(double u) const;
  // Adds a copy of curve as the last piece over [t0, t1]; 1 done, 0 out of memory.
  virtual int append(const giCurve& curve, double t0, double t1);
  // Adds a copy continuing the range by the curve's own parameter length.
  virtual int append(const giCurve& curve);
  // Puts a copy of curve over [t0, t1] in front of piece i (which must exist).
  virtual int insert(int i, const giCurve& curve, double t0, double t1);
  // 1 when consecutive pieces meet bit for bit (order 0) and, for order 1,
  // also turn by less than about 2.56 degrees at every joint.
  virtual int is_continuous(int order) const;

 protected:
  // A new piece record holding a copy of curve over [t0, t1]; NULL
  // ("low on memory") when either cannot be made.
  static CompCurveSeg* make_piece(const giCurve& curve, double t0, double t1);
  // Appends copies of every piece over the same ranges to c (which must be
  // empty); 0 when memory ran out.
  int copy_pieces_to(giCompCurve& c) const;
  // The piece of u for an evaluation; NULL (reported) when there is none.
  const CompCurveSeg* eval_piece(double u) const;

  PrgList<CompCurveSeg> pieces_;
  double the_u_start = 0.0;
  double the_u_end = 0.0;
  mutable int cursor_index = -1;
  mutable PrgList<CompCurveSeg>::Node* cursor_node = nullptr;
};
