// OpenGL selection while shading is on: the scene drawn once more in
// selection mode through a pick matrix round the cursor, each entity under
// its id as its name (points and curves marked in the name's high bits),
// and the choice among the hit records.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/entry_table.h"
#include "base/shell_calls.h"
#include "base/shell_state.h"
#include "gl_internal.h"
#include "model/curve_tessellate.h"
#include "model/session.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/opengl_display.h"
#include "model/selection.h"
#include "model/views.h"

namespace zor::model {

namespace {

constexpr unsigned kPointName = 0x10000000u;
constexpr unsigned kCurveName = 0x20000000u;

struct Selection {
  std::vector<GLuint> buffer;
  int rect[4] = {0, 0, 0, 0};
  // The pick masks (type, colour, shown) apply; off only while the faces
  // of shells are drawn as surfaces of their own.
  bool masks_on = true;
};
Selection& Sel() { return cached_session_state<Selection>(); }

unsigned name_of(const Obj3D* e) {
  const uint32_t t = e->type & 0xFFFF;
  if (t == kTypePoint) return static_cast<unsigned>(e->id) | kPointName;
  if (t & (kTypeSpline | kTypeLine | kTypePolyline | kTypeChain)) return static_cast<unsigned>(e->id) | kCurveName;
  return static_cast<unsigned>(e->id);
}

bool overlaps(const int a[4], const int b[4]) { return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3]; }

// The rubber band the shell keeps for the graphic window: mode 1 while a
// rectangle is dragged from the anchor (x, y).
struct Band {
  int mode = 0, x = 0, y = 0;
};
Band rubber_band() {
  Band b;
  if (auto get = zor::shell::entry<void(int*, int*, int*)>("GetRCursor")) get(&b.mode, &b.x, &b.y);
  return b;
}

bool eligible(const Obj3D* e) {
  if (!Sel().masks_on) return true;
  return Obj3D_IsShown(e) && (e->type & 0xFFFF & static_cast<uint32_t>(GetPickEntMask())) != 0 &&
         colour_in_pick_mask(e->colour, GetPickColorMask());
}

void pick_draw(Obj3D* e) {
  if (!eligible(e)) return;
  int box[4];
  EntityScreenBox(e, &box[0], &box[1], &box[2], &box[3]);
  if (!overlaps(box, Sel().rect)) return;
  glLoadName(name_of(e));
  double accuracy = 0.1;
  param_get_double("Sys/Shade/Accur", &accuracy);
  const uint32_t t = e->type & 0xFFFF;
  if (IsShadedSurfaces() && t == kTypeSurface) {
    DrawSurfacePickPolygons(e, accuracy, Sel().rect);
  } else if (IsShadedSurfaces() && t == kTypeShell) {
    if (const ShellData* sh = ShellOf(e))
      for (int k = 0; k < sh->count; ++k) {
        Obj3D* face = sh->members[k];
        if (!face) continue;
        EntityScreenBox(face, &box[0], &box[1], &box[2], &box[3]);
        if (!overlaps(box, Sel().rect)) continue;
        if (!DrawSurfacePickPolygons(face, accuracy, Sel().rect)) break;
      }
  } else if (t == kTypeSpline) {
    DrawCurveGLPlain(e);
  } else if (e->state & kStateGlList) {
    glCallList(static_cast<GLuint>(e->id));
  } else {
    DrawEntityGLPlain(e);
  }
}

}  // namespace

PickArea pick_area(int x, int y) {
  const Band band = rubber_band();
  if (band.mode != 1) return {x, y, 4, 4};
  return {(x + band.x) / 2, (y + band.y) / 2, std::max(1, std::abs(x - band.x)), std::max(1, std::abs(y - band.y))};
}

}  // namespace zor::model

using namespace zor::model;

extern "C" {

int IsShadedSurfaces() { return (gl_settings().surface_type & 1) != 0 ? 1 : 0; }

void GlPickProjection(int x, int y, const double window[4], double radius, int rect[4]) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const PickArea area = pick_area(x, y);
  const int w = area.width, h = area.height;
  rect[0] = area.cx - w / 2, rect[1] = area.cy - h / 2, rect[2] = area.cx + w / 2, rect[3] = area.cy + h / 2;
  // The pick matrix: the w x h pixels round (cx, H - cy) fill the clip space.
  const double cx = area.cx, cy = viewport[3] - area.cy;
  glTranslated((viewport[2] - 2 * (cx - viewport[0])) / w, (viewport[3] - 2 * (cy - viewport[1])) / h, 0);
  glScaled(static_cast<double>(viewport[2]) / w, static_cast<double>(viewport[3]) / h, 1);
  glOrtho(window[0], window[1], window[2], window[3], -radius, radius);
  glMatrixMode(GL_MODELVIEW);
}

int DrawSurfacePickPolygons(Obj3D* e, double accuracy, const int rect[4]) {
  if (!e->mesh && !Obj3D_GetMesh(e, accuracy)) return 1;
  struct Walk {
    const int* rect;
    gl::Polygon poly;
    std::vector<double> u, v;
  } walk{rect, {}, {}, {}};
  gl::polygon_arrays(1);
  const int whole = walk_mesh(
      e->mesh,
      [](void* target, int n, const double* xyz, const double*) {
        auto& w = *static_cast<Walk*>(target);
        gl::clean_polygon(n, xyz, nullptr, w.poly);
        if (w.poly.n < 3) return 1;
        w.u.resize(static_cast<std::size_t>(w.poly.n));
        w.v.resize(static_cast<std::size_t>(w.poly.n));
        ProjectPointsToDevice(w.poly.xyz.data(), w.u.data(), w.v.data(), w.poly.n);
        const auto [u0, u1] = std::minmax_element(w.u.begin(), w.u.end());
        const auto [v0, v1] = std::minmax_element(w.v.begin(), w.v.end());
        const int box[4] = {static_cast<int>(std::floor(*u0)), static_cast<int>(std::floor(*v0)),
                            static_cast<int>(std::ceil(*u1)), static_cast<int>(std::ceil(*v1))};
        if (!overlaps(box, w.rect)) return 1;
        gl::polygon(w.poly.xyz.data(), w.poly.n);
        const bool inside = box[0] > w.rect[0] && box[2] < w.rect[2] && box[1] > w.rect[1] && box[3] < w.rect[3];
        return inside ? 0 : 1;
      },
      &walk);
  gl::polygon_arrays(0);
  return whole ? 1 : 0;
}

int GlPickEntities(int x, int y) {
  double window[4];
  view_window(current_view(), window);
  GlPickProjection(x, y, window, scene_radius(), Sel().rect);
  int result = 1;
  // A newer redraw or cursor request makes this pick useless: stop.
  const auto draw = [&](Obj3D* e) {
    if (!result) return;
    if (zor::base::pending_view_requests() > 1) {
      result = 0;
      return;
    }
    pick_draw(e);
  };
  gl::for_each_entity(draw);
  // Picking one surface: the faces of shells count as surfaces of their own.
  const int types = GetPickEntMask();
  if (result && GetPickMode() == 1 && (types & kTypeSurface) && !(types & kTypeShell) && rubber_band().mode != 1) {
    struct MasksOff {
      MasksOff() { Sel().masks_on = false; }
      ~MasksOff() { Sel().masks_on = true; }
    } masks_off;
    const int colours = GetPickColorMask();
    gl::for_each_entity([&](Obj3D* e) {
      const ShellData* sh = ShellOf(e);
      if (!sh || !Obj3D_IsShown(e) || !colour_in_pick_mask(e->colour, colours)) return;
      for (int k = 0; k < sh->count; ++k)
        if (sh->members[k]) draw(sh->members[k]);
    });
  }
  glFlush();
  glFinish();
  return result;
}

unsigned* GlSelect(int x, int y, int* hits) {
  Selection& s = Sel();
  MakeGLCurrent(1);
  // One hit record for each entity, and for each face of a shell, which the
  // pick of one surface names on its own.
  int count = 0;
  gl::for_each_entity([&](Obj3D* e) {
    ++count;
    if (const ShellData* sh = ShellOf(e)) count += sh->count;
  });
  const std::size_t words = static_cast<std::size_t>(std::max(1, count)) * 4;
  try {
    if (s.buffer.size() < words) s.buffer.assign(words, 0);
  } catch (const std::bad_alloc&) {
    s.buffer.clear();
  }
  glSelectBuffer(static_cast<GLsizei>(s.buffer.size()), s.buffer.data());
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  const int done = s.buffer.empty() ? 1 : GlPickEntities(x, y);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  const int n = glRenderMode(GL_RENDER);
  MakeGLCurrent(0);
  *hits = done ? std::max(0, n) : -1;
  return done ? reinterpret_cast<unsigned*>(s.buffer.data()) : nullptr;
}

// The GL selection buffer of one name a hit, read as hit records.
int GlChooseHitInBuffer(const unsigned* hits, int n) {
  if (!hits || n <= 1) return 0;
  std::vector<GlHit> records(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) records[i] = GlHit{hits[4 * i], hits[4 * i + 1], hits[4 * i + 2], hits[4 * i + 3]};
  return GlChooseHit(records.data(), n);
}

}  // extern "C"

namespace {

// The shell's hover highlight and popup pick find the selection pass here.
[[maybe_unused]] const bool g_gl_select_registered =
    (ZorRegisterEntry("GlSelect", reinterpret_cast<void*>(&GlSelect)), true);

}  // namespace
