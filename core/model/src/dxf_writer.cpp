// The DXF writers: entities by their points, surfaces by faces.
#include "model/dxf_writer.h"

#include "base/messages.h"
#include "model/entity_polylines.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/surface_lines.h"

namespace zor::model {
namespace {

// Writes entities to an already open DXF stream as text records, inside one ENTITIES section that
// ends with the end-of-file marker. The entity writer lets for_each_point_group break each entity
// into point groups and picks a POINT, LINE or POLYLINE record by the group's kind. The face
// writer samples surfaces on a regular parameter grid and writes one 3DFACE per cell, taking
// shells member by member. Both write the trailer only after the whole selection has gone through,
// so a return of 0 leaves a file without its end.
constexpr int kErrStopped = 702;

void section_start(std::FILE* out) { std::fputs("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n", out); }
void section_end(std::FILE* out) { std::fputs("  0\r\nENDSEC\r\n  0\r\nEOF\r\n", out); }

void put_point(std::FILE* out, const Point3d& p) {
  std::fprintf(out, "  0\r\nPOINT\r\n  8\r\n0\r\n 10\r\n%-f\r\n 20\r\n%-f\r\n 30\r\n%-f\r\n", p.x, p.y, p.z);
}

void put_line(std::FILE* out, const Point3d& a, const Point3d& b) {
  std::fprintf(out,
               "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n%-f\r\n 20\r\n%-f\r\n 30\r\n%-f\r\n 11\r\n%-f\r\n 21\r\n%-f\r\n"
               " 31\r\n%-f\r\n",
               a.x, a.y, a.z, b.x, b.y, b.z);
}

void put_polyline(std::FILE* out, const Point3d* p, int n) {
  // The header announces that vertices follow, so the VERTEX records and the closing SEQEND must
  // come directly after it. The flag 8 here and the 32 on each vertex both mark a 3D polyline and
  // belong together.
  std::fputs("  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n     1\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n     8\r\n", out);
  for (int i = 0; i < n; ++i)
    std::fprintf(out, "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n%-f\r\n 20\r\n%-f\r\n 30\r\n%-f\r\n 70\r\n    32\r\n", p[i].x,
                 p[i].y, p[i].z);
  std::fputs("  0\r\nSEQEND\r\n  8\r\n0\r\n", out);
}

bool put_group(std::FILE* out, PointGroup kind, const Point3d* p, int n) {
  if (kind == PointGroup::kPoint)
    put_point(out, p[0]);
  else if (kind == PointGroup::kLine)
    put_line(out, p[0], p[1]);
  else
    put_polyline(out, p, n);
  return true;
}

bool stopped() {
  if (!esc_pressed()) return false;
  zor_error_message(kErrStopped);
  return true;
}

}  // namespace
}  // namespace zor::model

using namespace zor::model;

extern "C" {

int DxfPutSurfaceLines(std::FILE* out, const SurfaceData* s) {
  return for_each_display_line(s, [&](const Point3d* p, int n) {
           put_polyline(out, p, n);
           return true;
         })
             ? 1
             : 0;
}

int DxfPutSurfaceFaces(std::FILE* out, const SurfaceData* s) {
  // A row of n sample points has n - 1 intervals: 5 by 3 points give 4 by 2 cells, so 8 faces.
  // With fewer than two points in a direction there is nothing to write, which counts as success.
  const int nu = s->pts_per_vline - 1, nv = s->pts_per_uline - 1;
  if (nu < 1 || nv < 1) return 1;
  const double du = s->u_range / nu, dv = s->v_range / nv;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      std::fputs("  0\r\n3DFACE\r\n  8\r\n0\r\n", out);
      // The corners run round the cell, not row by row, because a face joins them in the order
      // given. With du = 2 and dv = 1, cell (1, 0) gives (2,0), (4,0), (4,1), (2,1).
      const double corners[4][2] = {{i * du, j * dv}, {(i + 1) * du, j * dv}, {(i + 1) * du, (j + 1) * dv},
                                    {i * du, (j + 1) * dv}};
      for (int k = 0; k < 4; ++k) {
        double P[3];
        GeomQuery(s, corners[k][0], corners[k][1], P, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The corner index is the second digit of the group code: corner 2 is written under 12, 22
        // and 32.
        std::fprintf(out, " 1%d\r\n%-f\r\n 2%d\r\n%-f\r\n 3%d\r\n%-f\r\n", k, P[0], k, P[1], k, P[2]);
      }
      // Asked after a complete face, so a stop by the user never cuts a record in half.
      if (stopped()) return 0;
    }
  return 1;
}

int DxfWriteEntities(std::FILE* out, EntListNode* selection) {
  section_start(out);
  for (EntListNode* n = selection; n; n = n->next) {
    if (for_each_point_group(n->entity, [&](PointGroup k, const Point3d* p, int c) { return put_group(out, k, p, c); }) == 0)
      return 0;
  }
  section_end(out);
  return 1;
}

int DxfWriteFaces(std::FILE* out, EntListNode* selection) {
  section_start(out);
  for (EntListNode* n = selection; n; n = n->next) {
    Obj3D* e = n->entity;
    if (const SurfaceData* s = SurfaceOf(e)) {
      if (!DxfPutSurfaceFaces(out, s)) return 0;
    } else if (const ShellData* sh = ShellOf(e)) {
      // Shell members that are not surfaces are passed over, as are selected entities that are
      // neither surface nor shell.
      for (int i = 0; i < sh->count; ++i)
        if (const SurfaceData* m = SurfaceOf(sh->members[i]); m && !DxfPutSurfaceFaces(out, m)) return 0;
    }
  }
  section_end(out);
  return 1;
}

}  // extern "C"
