#pragma once
// A surface pair in the fillet engine's state, as the fillet computation
// sets it before tracing the pair: both surfaces with their sides, one
// radius, the radius step, a fresh run.
#include <algorithm>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "base/command_queries.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "modelling/fillet_chains.h"
#include "modelling/fillet_state.h"

namespace fillet_test {

using zor::modelling::FilletState;

inline void set_pair(Obj3D* a, int side_a, Obj3D* b, int side_b, double R) {
  FilletState& f = zor::modelling::fillet_state();
  f = FilletState{};
  const SurfaceData* sa = SurfaceOf(a);
  const SurfaceData* sb = SurfaceOf(b);
  f.s[0] = {a, sa, side_a, sa->u_range, sa->v_range};
  f.s[1] = {b, sb, side_b, sb->u_range, sb->v_range};
  f.first_value = f.second_value = R;
  f.base_R1 = f.base_R2 = R;
  f.diameter = f.base_diameter = 2 * R;
  f.working_radius = R;
  f.radius_step = std::min({zor::model::global_tolerance(), 0.2, 0.1 * R});
  f.keep_param_chains = 1;
  zor::modelling::BeginFilletRun();
  zor::modelling::ResetContactTrace();
}

// The side that turns the surface's normal at (u, v) towards the point.
inline int side_towards(Obj3D* e, double u, double v, Point3d target) {
  double P[3], Su[3], Sv[3];
  GeomQuery(SurfaceOf(e), u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d n = vec3_cross(zor::model::P3(Su), zor::model::P3(Sv));
  return vec3_dot(n, vec3_sub(target, zor::model::P3(P))) > 0 ? 1 : -1;
}

// The six lists of one pair, freed with their entities.
struct PairLists {
  EntListNode* l[6] = {};
  ~PairLists() {
    for (EntListNode*& list : l) {
      for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
      EntList_Free(&list);
    }
  }
  Obj3D* at(int list, int i) const {
    EntListNode* n = l[list];
    while (n && i-- > 0) n = n->next;
    return n ? n->entity : nullptr;
  }
};

inline std::vector<Point3d> points_of(Obj3D* chain) {
  std::vector<Point3d> out;
  if (const PointChain* c = ChainOf(chain))
    for (const PointNode* p = c->head; p; p = p->next) out.push_back(p->point);
  if (const CurveRecord* c = CurveOf(chain)) out.assign(c->points, c->points + c->count);
  return out;
}

// A fresh model at the model tolerance 0.05.
class FilletEngineTest : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    zor::model::set_global_tolerance(0.05);
  }
};

// Esc pressed after `polls` polls, for the life of the scope.
class EscAfter {
 public:
  explicit EscAfter(int polls) : saved_(zor::base::registered_command_queries()) {
    left() = polls;
    auto q = saved_;
    q.esc_hit = [] { return --left() < 0 ? 1 : 0; };
    zor::base::register_command_queries(q);
  }
  ~EscAfter() { zor::base::register_command_queries(saved_); }

 private:
  static int& left() {
    static int n = 0;
    return n;
  }
  zor::base::CommandQueries saved_;
};

}  // namespace fillet_test
