#pragma once
// The nodes of the built-in cutter kinds in (radius, height above the tip)
// with the radius of the arc to the next node: ball, flat or bull-nose,
// and tapered with or without a flat bottom. The main cutter and the rest
// machining's previous cutter are both made from them.
namespace zor::mesh {

struct ProfileNodes {
  int n = 0;
  double r[5] = {}, z[5] = {}, rho[5] = {};
  void Add(double nr, double nz, double nrho) {
    r[n] = nr;
    z[n] = nz;
    rho[n] = nrho;
    ++n;
  }
};

// D, R, L of the cutter; taper the angle in degrees within [0, 89] (for
// the tangents), sinA and cosA of the angle as the strategy gave it.
// Returns whether the profile starts with a flat.
bool CutterProfileNodes(double D, double R, double L, double taper, double sinA, double cosA, double accuracy,
                        ProfileNodes& nodes);

}  // namespace zor::mesh
