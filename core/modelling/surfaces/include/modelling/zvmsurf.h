#pragma once
// A surface entity of the model presented as a kernel surface, and the two
// ways back into the model: a composite Bezier surface as a new patch-grid
// entity, and cross curves through a family of spline entities.
#include "kernel/gibezsur.h"
#include "kernel/gisurf.h"
#include "model/ent_list.h"
#include "model/obj3d.h"

class zvmSurface : public giSurface {
  GI_DECLARE_CLASS(zvmSurface)

 public:
  // The entity is not owned and must outlive the adapter. A missing entity
  // (or one without surface data) is reported and gives an invalid adapter
  // that evaluates nothing.
  explicit zvmSurface(Obj3D* entity);
  ~zvmSurface() override;

  giSurface* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override { return 0.0; }
  double u_end() const override { return ue; }
  double v_start() const override { return 0.0; }
  double v_end() const override { return ve; }
  double u_piece_start(double u) const override;
  double v_piece_start(double v) const override;
  double u_piece_end(double u) const override;
  double v_piece_end(double v) const override;
  int is_valid() const override { return entity != nullptr; }
  Vector3 value(double u, double v) const override;
  void derivs(Vector3 out[], int order, double u, double v) const override;
  void deriv1(Vector3& su, Vector3& sv, double u, double v) const override;
  void deriv2(Vector3& suu, Vector3& suv, Vector3& svv, double u, double v) const override;

 private:
  static constexpr const char* gi_assert_unit = "ZVMSURF";
  Obj3D* entity = nullptr;
  double ue = 0.0, ve = 0.0;
};

// A new committed patch-grid surface entity (kind 5) with the surface's
// control points and its wireframe; null when it cannot be made.
Obj3D* giBezSurfToEntity(const giBezSurf* surface);
// The same surface entity left on the pending list without a wireframe.
Obj3D* giBezSurfToPendingEntity(const giBezSurf* surface);

// n cross curves (n >= 2) through the points at equal arc-length fractions
// of each spline entity of `curves`, appended to *result as new smooth
// splines. 1 done; 0 a chain, point or list failure; -1 no spline made.
int make_v_lines(EntListNode* curves, EntListNode** result, int n);
