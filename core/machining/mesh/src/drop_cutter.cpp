// The height queries of the strategies over the global model's cell grid.
#include "mesh/drop_cutter.h"

#include "grid_scan.h"
#include "model/eval_services.h"

namespace zor::mesh {

namespace {

// Steps 1 to 3 of a query: the query state and the best contact.
void Query(MachiningState& s, double x, double y, GridDrop& best) {
  s.QueryX = x;
  s.QueryY = y;
  s.BestZ = s.FloorZ;
  s.QueryPoint = MeshPoint{x, y, s.FloorZ};
  DropOnGrid(s, x, y, s.FloorZ, best);
  if (best.found) s.ContactPoint = best.contact;
}

// The reported height: the allowance added, never below the box bottom.
double Reported(MachiningState& s, const GridDrop& best) {
  double z = s.Allowance + (best.found ? best.z : s.FloorZ);
  if (z < s.LowestResult) z = s.LowestResult;
  s.BestZ = z;
  return z;
}

}  // namespace

double DropCutterZ(int* status, double x, double y) {
  MachiningState& s = MeshMachining();
  GridDrop best;
  Query(s, x, y, best);
  if (model::esc_pressed()) {
    *status = -1;
    return s.FloorZ;
  }
  *status = best.found;
  return Reported(s, best);
}

double DropCutterZPrev(double x, double y, int* status, MeshPoint* contact, int* mesh, int* facet) {
  MachiningState& s = MeshMachining();
  GridDrop best;
  Query(s, x, y, best);
  *status = best.found;
  *contact = best.found ? best.contact : MeshPoint{x, y, s.FloorZ};
  *mesh = best.found ? best.mesh : -1;
  *facet = best.found ? best.facet : -1;
  return Reported(s, best);
}

}  // namespace zor::mesh
