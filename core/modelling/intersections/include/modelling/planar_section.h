#pragma once
// Planar sections: surfaces and shells cut by the plane that holds a
// section line and stands perpendicular to the work plane. Seeds where the
// plane value changes sign are searched along the edges of each surface's
// parameter rectangle, its trimming loops and a grid; from each seed the
// cut is traced both ways, the two halves joined, the seeds on the curve
// dropped, and the curve made a smooth spline. The pieces of a shell's
// surfaces that meet are joined end to end.
#include <utility>
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// The section curves (new, pending, displayed) of every surface and shell
// of the list by the plane of the line, newest first (empty when nothing
// was cut); null for a null line or when the run was stopped (Esc, a shell
// of too many pieces).
EntListNode* SectionEntities(Obj3D* line, EntListNode* entities);
// The curves panel's section: selected lines, selected surfaces and shells,
// every curve committed in one undo step. Always 0 (the command ends).
int PlanarSectionCommand();

}  // extern "C"

namespace zor::modelling {

// The state of one section run: the plane, the surface being cut, its seeds
// and the trace. One context per run; not shared between threads.
class SectionContext {
 public:
  // The plane through the line's first and last points (1; 0 for none).
  int set_plane(Obj3D* line);
  // All curves of one surface (1 done, 0 stopped).
  int section_surface(Obj3D* surface, int side);
  // Joins the pieces of a shell's surfaces (-1 Esc, else 0 or 1).
  int join_shell();
  void begin_shell() { shell_.clear(); shell_mode_ = true; }
  void end_shell() { shell_mode_ = false; }
  EntListNode* take_result() {
    EntListNode* r = result_;
    result_ = nullptr;
    return r;
  }

  // The pieces of the engine, open to the tests.
  double plane_value(const Point3d& p) const { return a_ * (at(p, i_) - at(C_, i_)) + b_ * (at(p, j_) - at(C_, j_)); }
  void surface_point(int mode, double u, double v);
  int correct(int correct_u, double* u, double* v);
  int trace(double us, double vs, int direction);
  int find_seeds();
  const std::vector<std::pair<double, double>>& seeds() const { return seeds_; }
  Obj3D* chain() const { return chain_; }
  bool closed() const { return closed_; }
  void set_surface(Obj3D* surface, int side);
  int evaluations() const { return evaluations_; }
  static double distance_to_polyline(const double p[3], Obj3D* polyline);

 private:
  static double at(const Point3d& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }
  double g_dot(const Point3d& d) const { return a_ * at(d, i_) + b_ * at(d, j_); }
  int clip_step(double ua, double va, double ub, double vb);
  int check_seed(double u, double v, int correct_u);
  bool store_seed(double u, double v);
  int scan_line(bool along_u, double fixed, double base, int correct_u);
  int scan_loops();
  bool add_point(const Point3d& p);
  Obj3D* finish_curve(Obj3D* polyline);
  bool handle_curve(Obj3D* chain, const Point3d& normal);
  double step_factor(double f) const;

  int kind_ = 0, i_ = 0, j_ = 1;
  Point3d C_{}, D_{};
  double a_ = 0, b_ = 0;
  Obj3D* entity_ = nullptr;
  const SurfaceData* s_ = nullptr;
  int side_ = 1;
  double umax_ = 0, vmax_ = 0;
 public:
  Point3d P{}, Su{}, Sv{}, Suu{}, Svv{}, Suv{}, N{};

 private:
  std::vector<std::pair<double, double>> seeds_;
  double f_prev_ = 0, last_f_ = 0, M_ = 0;
  Obj3D* chain_ = nullptr;
  int count_ = 0;
  bool closed_ = false;
  Point3d drawn_{};
  bool shell_mode_ = false;
  std::vector<Obj3D*> shell_;
  EntListNode* result_ = nullptr;
  int evaluations_ = 0;
};

}  // namespace zor::modelling
