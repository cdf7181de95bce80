// The detail plane's matrix and the mapping of detail points into model space.
#include "lib2d/exchange/plane_mapping.h"

#include "lib2d/context2d.h"
#include "lib2d/detail_file.h"
#include "model/entity_data.h"

namespace zor2d {
namespace {

struct PlaneMatrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};
// The matrix belongs to the session context and starts as the identity.
PlaneMatrix& M() {
  return session_context2d().parts.get<PlaneMatrix>();
}

}  // namespace

// Must be called again after the plane frame changes, as the mappings below read the stored
// matrix. The second axis from the frame is replaced by n x u: a normal of (0,0,1) and u of
// (1,0,0) give (0,1,0).
void PlaneMatrixFromAxes() {
  double n[3], u[3], v[3], o[3];
  get_plane_frame(n, u, v, o);
  v[0] = n[1] * u[2] - n[2] * u[1];
  v[1] = n[2] * u[0] - n[0] * u[2];
  v[2] = n[0] * u[1] - n[1] * u[0];
  double (&m)[4][4] = M().m;
  for (int j = 0; j < 3; ++j) {
    // Rows hold u, v, the normal and the origin, so a point multiplies from the left.
    m[0][j] = u[j], m[1][j] = v[j], m[2][j] = n[j], m[3][j] = o[j];
    m[j][3] = 0;
  }
  m[3][3] = 1;
}

// With unturned axes and origin (5,0,0), the point (2,3,0) becomes (7,3,0).
void PlaneXYZTo3DXYZ(double x, double y, double z, double* X, double* Y, double* Z) {
  const double in[4] = {x, y, z, 1};
  double out[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) out[j] += in[i] * M().m[i][j];
  *X = out[0], *Y = out[1], *Z = out[2];
}

void PlanePointTo3DXYZ(double x, double y, double* X, double* Y, double* Z) { PlaneXYZTo3DXYZ(x, y, 0, X, Y, Z); }
void PlanePointTo3D(double x, double y, Point3d* p) { PlaneXYZTo3DXYZ(x, y, 0, &p->x, &p->y, &p->z); }
void PlaneXYZTo3D(double x, double y, double z, Point3d* p) { PlaneXYZTo3DXYZ(x, y, z, &p->x, &p->y, &p->z); }

}  // namespace zor2d
