#pragma once
// Composite of cubic Bezier segments: the kernel's standard smooth curve,
// produced by the curve fitting and matching the model's spline entities.
// With the default parametrization piece i covers exactly [i, i + 1], so a
// spline parameter (span number plus fraction) is the composite's parameter.
#include "base/export.h"
#include "kernel/gibezseg.h"
#include "kernel/gicomp.h"

class ZOR3D_API giCompBez : public giCompCurve {
  GI_DECLARE_CLASS(giCompBez)

 public:
  explicit giCompBez(int default_param = 1) : default_param_(default_param) {}
  // The spline of count control points (3k + 1; span j from point 3j to
  // 3j + 3), one piece per span, default parametrization.
  giCompBez(const Vector3* points, int count);
  ~giCompBez() override;

  int default_param() const { return default_param_; }
  // The hull of piece i (reported and NULL when there is no such piece).
  giBezSeg* bez(int i) const;

  giCurve* clone() const override;
  double piece_start(double u) const override;
  double piece_end(double u) const override;
  int param2index(double u) const override;
  int append(const giCurve& curve, double t0, double t1) override;
  int append(const giCurve& curve) override;
  int insert(int i, const giCurve& curve, double t0, double t1) override;

  // Appends the part [u0, u1] of a Bezier segment, continuing the range by 1.
  int append_sub_segment(const giCurve& bez, double u0, double u1);
  // Replaces the stretch [t0, t1] by one segment running from the curve's
  // point at t0 to its point at t1.
  void replace(const giCurve& bez, double t0, double t1);
  // Makes t a joint.
  void split(double t);
  void make_default_param();
  void release_default_param();
  // 1 when some piece's control polygon is at most min_len long.
  int has_short_piece(double min_len) const;
  // Merges such pieces into their neighbours.
  void remove_short_pieces(double min_len);
  // Bends pieces left_node .. right_node - 1 so that the run starts along
  // left_tan and ends along right_tan (a zero tangent leaves its end free);
  // the joints inside the run stay tangent-continuous.
  void set_end_tangents(int left_node, const Vector3& left_tan, int right_node, const Vector3& right_tan);
  // Removes every tangent kink; the curve keeps its end tangents.
  void smooth_joints();
  // The same, the bending restarting at the listed joints (ascending, from 0).
  void smooth_joints(const int* ends, int nends);
  // Ranges, contiguity, parametrization and continuity of the given order.
  int is_consistent(int order) const;

 private:
  int type_ok(const giCurve& curve) const;
  void bend_left(int left_node, int last, const Vector3& tan);
  void bend_right(int left_node, int last, const Vector3& tan);
  void smooth_from(const int* ends, int nends);

  int default_param_ = 1;
};
