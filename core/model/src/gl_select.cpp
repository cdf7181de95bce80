// OpenGL selection while shading is on: the scene drawn once more in
// selection mode through a pick matrix round the cursor, each entity under
// its id as its name (points and curves marked in the name's high bits),
// and the choice among the hit records.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "base/shell_calls.h"
#include "base/shell_state.h"
#include "gl_internal.h"
#include "model/curve_tessellate.h"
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
};
Selection& Sel() {
  static Selection s;
  return s;
}

unsigned name_of(const Obj3D* e) {
  const uint32_t t = e->type & 0xFFFF;
  if (t == kTypePoint) return static_cast<unsigned>(e->id) | kPointName;
  if (t & (kTypeSpline | kTypeLine | kTypePolyline | kTypeChain)) return static_cast<unsigned>(e->id) | kCurveName;
  return static_cast<unsigned>(e->id);
}

bool overlaps(const int a[4], const int b[4]) { return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3]; }

void pick_draw(Obj3D* e) {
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
      for (int k = 0; k < sh->count; ++k)
        if (!DrawSurfacePickPolygons(sh->members[k], accuracy, Sel().rect)) break;
  } else if (t == kTypeSpline) {
    DrawCurveGLPlain(e);
  } else if (e->state & kStateGlList) {
    glCallList(static_cast<GLuint>(e->id));
  } else {
    DrawEntityGLPlain(e);
  }
}

}  // namespace

}  // namespace zor::model

using namespace zor::model;

extern "C" {

int IsShadedSurfaces() { return (gl_settings().surface_type & 1) != 0 ? 1 : 0; }

void GlPickProjection(int x, int y, const double window[4], double radius, int rect[4]) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int w = 4, h = 4;
  rect[0] = x - w / 2, rect[1] = y - h / 2, rect[2] = x + w / 2, rect[3] = y + h / 2;
  // The pick matrix: the w x h pixels round (x, H - y) fill the clip space.
  const double cx = x, cy = viewport[3] - y;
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
  gl::for_each_entity([&](Obj3D* e) {
    if (!result) return;
    if (zor::base::pending_view_requests() > 1) {
      result = 0;
      return;
    }
    if (Obj3D_IsShown(e)) pick_draw(e);
  });
  glFlush();
  glFinish();
  return result;
}

unsigned* GlSelect(int x, int y, int* hits) {
  Selection& s = Sel();
  MakeGLCurrent(1);
  int count = 0;
  gl::for_each_entity([&](Obj3D*) { ++count; });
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
