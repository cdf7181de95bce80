// The OpenGL side of the graphic window: its rendering context, the fixed
// light and material set-up, the shading settings in the registry, the
// scene radius and projection, switching shading on and off, and the thin
// wrappers over OpenGL calls the drawing and the selection use.
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/messages.h"
#include "base/shell_state.h"
#include "base/window_messages.h"
#include "gl_internal.h"
#include "model/axis_marker.h"
#include "model/curve_tessellate.h"
#include "model/session.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/opengl_display.h"
#include "model/views.h"
#include "platform/opengl.h"
#include "platform/report_sink.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace zor::model {

namespace {

constexpr int kErrOpenGL = 630;
constexpr int kMsgTriangulating = 155;
constexpr const char kSubkey[] = "\\OpenGL";
constexpr const char kAccuracy[] = "Sys/Shade/Accur";
constexpr double kDefaultAccuracy = 0.1;
// This is 2 to the power -23, the float epsilon. It serves as the smallest scene radius accepted
// and as the per-coordinate tolerance for equal points in clean_polygon.
constexpr double kZero = 1.1920928955078125e-7;

// The context and initialised belong together: DeleteGLContext clears both, so a new context gets
// its fixed state set again. The settings and the radius outlive the context.
struct GlState {
  std::mutex mutex;
  HDC dc = nullptr;
  HGLRC context = nullptr;
  // Stays set when the context is deleted, because Windows lets the pixel format of a window be
  // set only once.
  bool format_set = false;
  bool initialised = false;
  double radius = 1.0;
  bool first_switch_off = true;
  GlSettings settings;
};

// The graphic window's shaded display, one for the session.
GlState& S() { return session().state<GlState>(); }

// Error 630 with the system's code and text and the step, and the step in
// "opengl.txt".
void report_failure(const char* label) {
  // Read before anything else, since later system calls may overwrite the thread's last error.
  const DWORD code = GetLastError();
  std::string text = GetErrorText(code);
  if (const auto cut = text.find_first_of("\r\n"); cut != std::string::npos) text.resize(cut);
  zor_error_message(kErrOpenGL, static_cast<int>(code), text.c_str(), label);
  // A diagnostic log the run appends to, never a replaced file of the user's.
  if (std::FILE* f = std::fopen("opengl.txt", "a")) {
    std::fprintf(f, "%s\n", label);
    std::fclose(f);
  }
}

// Radius of a sphere about the origin that holds the entity's box: the distance of the box centre
// plus half the diagonal, with half a percent of margin (0.5025 instead of 0.5). A box from
// (0,0,0) to (2,0,0) gives a = 4 and b = 4, so 0.5025 * (2 + 2) = 2.01, where the farthest point
// lies at 2.
double entity_radius(const Obj3D* e) {
  double a = 0, b = 0;
  for (int k = 0; k < 3; ++k) {
    a += (e->ext_max[k] + e->ext_min[k]) * (e->ext_max[k] + e->ext_min[k]);
    b += (e->ext_max[k] - e->ext_min[k]) * (e->ext_max[k] - e->ext_min[k]);
  }
  return 0.5025 * (std::sqrt(a) + std::sqrt(b));
}

// Display meshes for every shown surface and shell face; false when the
// person interrupted or a mesh could not be made.
bool triangulate_shown(double accuracy) {
  // The first pass only counts, to give the progress bar its denominator. With nothing to mesh the
  // result is true and no progress bar is opened.
  int total = 0;
  gl::for_each_entity([&](Obj3D* e) {
    if (Obj3D_IsShown(e) && (e->type & (kTypeSurface | kTypeShell))) ++total;
  });
  if (total == 0) return true;
  init_progress(kMsgTriangulating);
  int done = 0;
  bool ok = true;
  gl::for_each_entity([&](Obj3D* e) {
    // The walk itself is not stopped after a failure or an interruption; the remaining entities
    // just return here.
    if (!ok || !Obj3D_IsShown(e) || !(e->type & (kTypeSurface | kTypeShell))) return;
    if (e->type & kTypeSurface) {
      ok = Obj3D_GetMesh(e, accuracy) != 0;
    } else if (const ShellData* sh = ShellOf(e)) {
      // The faces of a shell are meshed one by one but count as a single step of progress,
      // matching the count made above.
      for (int k = 0; ok && k < sh->count; ++k) ok = Obj3D_GetMesh(sh->members[k], accuracy) != 0;
    }
    if (ok && progress(static_cast<double>(++done) / total)) ok = false;
  });
  close_progress();
  return ok;
}

void set_fixed_state() {
  const GlSettings& g = S().settings;
  glEnable(GL_DEPTH_TEST);
  // With "less or equal", something drawn later at the same depth still shows.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_AUTO_NORMAL);
  glLineWidth(static_cast<GLfloat>(g.line_width));
  glPointSize(2);
  glEnable(GL_POINT_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);
  // Pushes filled faces slightly back in depth, so that curves lying on them are not broken up by
  // the faces' own depth values. Lines are not affected by this offset.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
  glMatrixMode(GL_MODELVIEW);
  // OpenGL transforms a light position by the modelview matrix in force when it is given. The
  // identity here fixes the light relative to the viewer, so it does not turn with the model. The
  // zero fourth coordinate below makes it a direction rather than a point.
  glLoadIdentity();
  const GLfloat ambient[] = {0, 0, 0, 1}, diffuse[] = {0.4f, 0.4f, 0.4f, 1}, position[] = {90, 90, 150, 0};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  const GLfloat model_ambient[] = {1, 1, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
  // Back faces are lit with reversed normals. Culling is off, so both sides of an open surface can
  // be seen.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  const GLfloat specular[] = {0.5f, 0.4f, 0.4f, 1}, mdiffuse[] = {0.7f, 0.04f, 0.04f, 1};
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, mdiffuse);
  glDrawBuffer(GL_BACK);
}

// The context must be current on the calling thread, as the lists are deleted through OpenGL; both
// callers bracket this with MakeGLCurrent.
void drop_display_lists() {
  gl::for_each_entity([](Obj3D* e) { DeleteEntityDisplayList(e); });
}

}  // namespace

double scene_radius() { return S().radius; }

// Measures the scene afresh, so unlike GrowSceneRadius it can also shrink the radius. An empty or
// point-sized scene gets 1.0, because glOrtho rejects a depth range of zero width.
void compute_scene_radius() {
  double r = 0;
  gl::for_each_entity([&](Obj3D* e) { r = std::max(r, entity_radius(e)); });
  S().radius = r < kZero ? 1.0 : r;
}

const GlSettings& gl_settings() { return S().settings; }

void set_gl_line_options(int line_width, int partial_draw) {
  S().settings.line_width = line_width > 0 ? line_width : 1;
  S().settings.partial_draw = partial_draw ? 1 : 0;
}

// ReadGLSettings fills the stored settings itself, including the partial drawing and line width
// that have no output argument. The pointers passed here refer to those same fields.
void read_gl_settings() {
  ReadGLSettings(&S().settings.use_lists, &S().settings.blend_curves, &S().settings.surface_type);
}

void reset_shading_for_tests() {
  if (S().context) DeleteGLContext();
  SetShadingOn(0);
  S().format_set = false;
  S().first_switch_off = true;
  S().radius = 1.0;
  S().settings = GlSettings{};
}

}  // namespace zor::model

using namespace zor::model;

extern "C" {

// Takes the device context anew on each call, but chooses the pixel format and creates the context
// only when they are not there yet. Failure is reported and shows to the caller only as a context
// that is still null, which InitGLState tests.
void CreateGLContext() {
  GlState& s = S();
  s.dc = GethDC();
  if (s.context) return;
  if (!s.format_set) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(s.dc, &pfd);
    if (format == 0) report_failure("Pixel Format not valid");
    if (!SetPixelFormat(s.dc, format, &pfd)) report_failure("Error SetPixelFormat");
    else s.format_set = format != 0;
  }
  if (!s.format_set) return;
  s.context = wglCreateContext(s.dc);
  if (!s.context) {
    report_failure("wglCreateContext fail");
    return;
  }
  wglMakeCurrent(s.dc, s.context);
  // A context can be current on only one thread at a time, so it is released here for whichever
  // thread draws next.
  wglMakeCurrent(nullptr, nullptr);
}

// Returns 1 when the context exists and has its fixed state, and does nothing more on repeated
// calls. On return no context is current if the set-up ran, so drawing code must call
// MakeGLCurrent(1) itself.
int InitGLState() {
  GlState& s = S();
  if (s.initialised) return 1;
  DisplayLock lock;
  // The window thread owns the context's creation.
  HWND main = GethWnd();
  // SendMessage returns only after the window's thread has handled the message, so the test of the
  // context below sees the outcome.
  if (main && GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId())
    SendMessageA(main, zor::shell::kMsgOpenGL, 0, 0);
  else
    CreateGLContext();
  if (!s.context) return 0;
  MakeGLCurrent(1);
  set_fixed_state();
  MakeGLCurrent(0);
  s.initialised = true;
  return 1;
}

// Being current is a per-thread property: each thread that issues OpenGL calls needs its own pair
// of on and off.
void MakeGLCurrent(int on) {
  GlState& s = S();
  if (on) wglMakeCurrent(s.dc, s.context);
  else wglMakeCurrent(nullptr, nullptr);
}

void DeleteGLContext() {
  // switch_off_once calls this function while it already holds a DisplayLock, so the lock has to
  // allow the same thread to take it again.
  DisplayLock lock;
  GlState& s = S();
  if (s.context && !wglDeleteContext(s.context)) report_failure("wglDeleteContext fail");
  s.context = nullptr;
  s.initialised = false;
}

// Values absent from the registry become 1, except partial drawing, which becomes 0. The stored
// settings are always updated; each output pointer may be null.
void ReadGLSettings(int* use_lists, int* blend_curves, int* surface_type) {
  GlSettings& g = S().settings;
  int v = 0;
  g.use_lists = registry_read_int("UseLists", kSubkey, &v) ? v : 1;
  g.blend_curves = registry_read_int("BlendCrv", kSubkey, &v) ? v : 1;
  int type = registry_read_int("SrfVisType0", kSubkey, &v) ? v : 1;
  // Reduces the stored number to 1, 2 or 3. Bits 2 and 4 together give 3 (6 and 7), bit 4 alone
  // gives 2 (4 and 5), plain 2 and 3 stay as they are, and the rest, such as 0 or 8, become 1. The
  // values WriteGLSettings stores therefore read back unchanged.
  g.surface_type = (type & 2) && (type & 4) ? 3 : ((type & 4) ? 2 : (type == 2 || type == 3 ? type : 1));
  g.partial_draw = registry_read_int("PartialDraw", kSubkey, &v) ? v : 0;
  g.line_width = registry_read_int("LineWidth", kSubkey, &v) && v > 0 ? v : 1;
  if (use_lists) *use_lists = g.use_lists;
  if (blend_curves) *blend_curves = g.blend_curves;
  if (surface_type) *surface_type = g.surface_type;
}

// A surface type outside 1 to 3 is stored as 1. Partial drawing and line width are written from
// the current settings, so a change made through set_gl_line_options is saved here too.
void WriteGLSettings(int use_lists, int blend_curves, int surface_type) {
  GlSettings& g = S().settings;
  g.use_lists = use_lists;
  g.blend_curves = blend_curves;
  g.surface_type = surface_type >= 1 && surface_type <= 3 ? surface_type : 1;
  registry_write_int("UseLists", kSubkey, g.use_lists);
  registry_write_int("BlendCrv", kSubkey, g.blend_curves);
  registry_write_int("SrfVisType0", kSubkey, g.surface_type);
  registry_write_int("PartialDraw", kSubkey, g.partial_draw);
  registry_write_int("LineWidth", kSubkey, g.line_width);
  // Display lists hold drawing recorded under the earlier settings, so they are dropped and have
  // to be recorded again.
  if (IsShadingOn()) {
    DisplayLock lock;
    MakeGLCurrent(1);
    drop_display_lists();
    MakeGLCurrent(0);
  }
}

void SetShadeAccuracy(double accuracy) { param_set_double(kAccuracy, accuracy); }

// Returns 1 only when the radius grew; a projection set with the old radius may then clip the
// entity. It never shrinks the radius.
int GrowSceneRadius(Obj3D* e) {
  if (!e || !IsShadingOn()) return 0;
  const double r = entity_radius(e);
  if (r <= S().radius) return 0;
  S().radius = r;
  return 1;
}

// The entity's id is its list number, and the state bit records that the list exists. Clearing the
// bit makes a second call do nothing. A context must be current.
void DeleteEntityDisplayList(Obj3D* e) {
  if (!e || !(e->state & kStateGlList)) return;
  gl::delete_list(e->id);
  e->state &= ~kStateGlList;
}

void LogPixelFormat(HDC dc, const char* caption) {
  const int format = GetPixelFormat(dc);
  PIXELFORMATDESCRIPTOR p{};
  DescribePixelFormat(dc, format, sizeof(p), &p);
  // A diagnostic log appended to, not a file of the user's that is replaced.
  std::FILE* f = std::fopen("pixfmt.txt", "a");
  if (!f) return;
  std::fprintf(f, "\n== %s\n", caption ? caption : "");
  std::fprintf(f, "\n== iPF: %d\n", format);
  std::fprintf(f, "Version: %d\n", p.nVersion);
  std::fprintf(f, "Flags: %x\n", p.dwFlags);
  std::fprintf(f, "PixelType: %d\n", p.iPixelType);
  std::fprintf(f, "ColorBits: %d\n", p.cColorBits);
  std::fprintf(f, "R: %d  G: %d  B: %d\n", p.cRedBits, p.cGreenBits, p.cBlueBits);
  std::fprintf(f, "R: %d  G: %d  B: %d\n", p.cRedShift, p.cGreenShift, p.cBlueShift);
  std::fprintf(f, "Depth: %d\n", p.cDepthBits);
  std::fclose(f);
}

// Returns 0 when shading is already on or the meshing stopped, otherwise 1. The 1 is also returned
// when InitGLState fails, in which case shading stays off; IsShadingOn tells the two apart.
int ShadingOn() {
  if (IsShadingOn()) return 0;
  double accuracy = kDefaultAccuracy;
  param_get_double(kAccuracy, &accuracy);
  param_set_double(kAccuracy, accuracy);
  read_gl_settings();
  // Meshing comes before the lock and the context, so an interruption leaves the display as it
  // was.
  if (!triangulate_shown(accuracy)) return 0;
  DisplayLock lock;
  if (InitGLState()) {
    compute_scene_radius();
    SetShadingOn(1);
    registry_write_int("SHADEMODE", nullptr, 1);
    gks_clear_image_cache(0);
    if (HWND gw = GethWndGW()) InvalidateRect(gw, nullptr, FALSE);
  }
  return 1;
}

namespace {

void switch_off_once() {
  {
    DisplayLock lock;
    // The lists must go while their context still exists: deleting them needs it current, and this
    // also clears the entities' list bits, which would otherwise point to lists lost with the
    // context.
    if (S().settings.use_lists) {
      MakeGLCurrent(1);
      drop_display_lists();
      MakeGLCurrent(0);
    }
    SetShadingOn(0);
    registry_write_int("SHADEMODE", nullptr, 0);
    DeleteGLContext();
    int w = 0, h = 0;
    GetGWSize(&w, &h);
    ResizeMemoryDC(w, h);
    gks_free_background();
  }
  // Runs after the block above has released its DisplayLock.
  SelectView(GetCurrentView());
}

}  // namespace

int ShadingOff() {
  if (!IsShadingOn()) return 0;
  switch_off_once();
  // The first switch-off after loading goes through one more on and off,
  // so that the window's pixel format and buffers start from a clean state.
  if (S().first_switch_off) {
    // Cleared before the extra round, so that the round happens once even if its meshing is
    // interrupted. In that case shading simply stays off and the second switch-off is skipped.
    S().first_switch_off = false;
    if (HWND gw = GethWndGW()) InvalidateRect(gw, nullptr, FALSE);
    double accuracy = kDefaultAccuracy;
    param_get_double(kAccuracy, &accuracy);
    if (triangulate_shown(accuracy)) {
      DisplayLock lock;
      if (InitGLState()) SetShadingOn(1);
    }
    if (IsShadingOn()) switch_off_once();
  }
  return 1;
}

}  // extern "C"

// ---- Wrappers ----

namespace zor::model::gl {

// Draws n points of three doubles each, hence the stride of 24 bytes. It saves and restores the
// client state itself, so it needs no bracketing call. OpenGL reads the points during
// glDrawArrays, and the array may be released afterwards.
void line_strip(const double* points, int n) {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_DOUBLE, 24, points);
  glDrawArrays(GL_LINE_STRIP, 0, n);
  glPopClientAttrib();
}

namespace {
// Enables the vertex array (and the normal array) inside a pushed client
// state, or pops it.
void client_arrays(int on, bool normals) {
  if (!on) {
    glPopClientAttrib();
    return;
  }
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (normals) glEnableClientState(GL_NORMAL_ARRAY);
}
}  // namespace

// Call with 1 before a run of polygon calls and with 0 after it. The calls must pair up, since
// they push and pop OpenGL's small client attribute stack.
void polygon_arrays(int on) { client_arrays(on, false); }

// Needs polygon_arrays(1) in force. GL_POLYGON draws only convex outlines correctly.
void polygon(const double* points, int n) {
  glVertexPointer(3, GL_DOUBLE, 24, points);
  glDrawArrays(GL_POLYGON, 0, n);
}

void shaded_arrays(int on) { client_arrays(on, true); }

// Needs shaded_arrays(1) in force, and one normal of three doubles for each point.
void shaded_polygon(const double* points, const double* normals, int n) {
  glVertexPointer(3, GL_DOUBLE, 24, points);
  glNormalPointer(GL_DOUBLE, 24, normals);
  glDrawArrays(GL_POLYGON, 0, n);
}

void set_color(int colour) {
  const COLORREF c = gs_get_RGB(colour);
  // The alpha of 64 out of 255 matters only while blending is on: under blend_curves a curve then
  // covers about a quarter of what lies beneath.
  glColor4ub(GetRValue(c), GetGValue(c), GetBValue(c), 64);
}

// k = 1 gives the width from the settings; with a setting of 2, k = 3 gives 4. The sum must stay
// above zero, as glLineWidth rejects other values.
void set_line_width(int k) { glLineWidth(static_cast<GLfloat>(gl_settings().line_width + k - 1)); }
void lighting(int on) { on ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING); }
void depth_test(int on) { on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); }

// Switching off does not restore the earlier state but forces depth testing on and blending off.
void blend_curves(int on) {
  if (on) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
  }
}

void blend_transparent(int on) {
  if (on) {
    // Transparent faces are still tested against the depth buffer but do not write to it, so they
    // do not hide one another. The mask must be turned on again afterwards, because glClear leaves
    // the depth buffer alone while it is off.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

// Pair with overlay_end, which pops the matrix pushed here. With the identity loaded, coordinates
// are those of the view window. Blending adds light to the picture: each channel gains 0.5 * 0.3 =
// 0.15.
void overlay_begin() {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_1D);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glLineWidth(1);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(0.5f, 0.5f, 0.5f, 0.3f);
}

void overlay_end() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}

void draw_axis_symbol() {
  const int view = current_view();
  double window[4];
  view_window(view, window);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_1D);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The view's rotation is already applied to the marker's points through view_rotate_point, so
  // the modelview matrix must not turn them again.
  glLoadIdentity();
  glLineWidth(1);
  glColor3f(0.5f, 0.5f, 0.5f);
  for (const Polyline2D& line : axis_marker_polylines(view, window, view_rotate_point)) {
    glBegin(GL_LINE_STRIP);
    // A polyline is a flat run of five x, y pairs, at indices 0 to 9.
    for (int i = 0; i < 5; ++i) glVertex3d(line[static_cast<std::size_t>(2 * i)], line[static_cast<std::size_t>(2 * i + 1)], 0);
    glEnd();
  }
  glPopMatrix();
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
}

void draw_buffer(int back) { glDrawBuffer(back ? GL_BACK : GL_FRONT); }

void finish() {
  glFlush();
  glFinish();
}

// Waits until OpenGL has completed the drawing, then swaps on the device context that
// CreateGLContext stored.
void swap() {
  DisplayLock lock;
  glFlush();
  glFinish();
  SwapBuffers(S().dc);
}

// A display list that is unexpectedly there or missing is an anomaly of
// the bookkeeping, not the person's business: it is logged, not shown.
void new_list(int n) {
  if (glIsList(static_cast<GLuint>(n))) plat::report(0, "List exists: " + std::to_string(n));
  // An existing list of this number is replaced once the new one is ended; the caller has to close
  // it with glEndList.
  glNewList(static_cast<GLuint>(n), GL_COMPILE);
}

void call_list(int n) {
  if (!glIsList(static_cast<GLuint>(n))) plat::report(0, "CALL: NO List: " + std::to_string(n));
  // OpenGL ignores a call to a list that does not exist, so after the log entry nothing is drawn.
  glCallList(static_cast<GLuint>(n));
}

void delete_list(int n) {
  if (!glIsList(static_cast<GLuint>(n))) plat::report(0, "DEL: NO List: " + std::to_string(n));
  glDeleteLists(static_cast<GLuint>(n), 1);
}

// The window is given as left, right, bottom, top. Depth runs from -radius to radius about the
// origin, so a scene within that radius is not clipped in depth however the view is turned. The
// modelview matrix is left selected with the view's matrix loaded.
void set_projection(int width, int height, const double window[4], double radius) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(window[0], window[1], window[2], window[3], -radius, radius);
  glMatrixMode(GL_MODELVIEW);
  double m[16];
  view_gl_matrix(m);
  glLoadMatrixd(m);
}

void clear() {
  if (GetBackgroundMode() == 1) glClearColor(0.9f, 0.9f, 0.9f, 0);
  else glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void draw_background(const double window[4]) {
  COLORREF top = 0, bottom = 0;
  if (!GetBackgroundColors(&top, &bottom)) return;
  // Saves what is changed below: the enable flags, the depth mask and the shade model. Matrices
  // are not part of these attributes and need their own push and pop.
  glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glShadeModel(GL_SMOOTH);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_QUADS);
  // A colour applies to the vertices that follow it, so the two lower corners get one colour and
  // the two upper ones the other; smooth shading blends them into a vertical gradient.
  glColor3ub(GetRValue(bottom), GetGValue(bottom), GetBValue(bottom));
  glVertex3d(window[0], window[2], 0);
  glVertex3d(window[1], window[2], 0);
  glColor3ub(GetRValue(top), GetGValue(top), GetBValue(top));
  glVertex3d(window[1], window[3], 0);
  glVertex3d(window[0], window[3], 0);
  glEnd();
  glPopMatrix();
  glPopAttrib();
}

void set_material(int palette_colour) {
  const COLORREF c = gs_get_RGB(palette_colour);
  const GLfloat r = GetRValue(c) / 255.0f, g = GetGValue(c) / 255.0f, b = GetBValue(c) / 255.0f;
  // The emission of a third of the colour keeps faces turned from the light visible in their own
  // hue. A channel of 153 gives 0.6 for the colour and 0.2 for the emission. The alpha of 0.6
  // takes effect only while blending is on.
  const GLfloat colour[] = {r, g, b, 0.6f}, emission[] = {r / 3, g / 3, b / 3, 0.2f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colour);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10);
}

// Drops repeated neighbouring points and a last point equal to the first, keeping the normals in
// step; normals may be null. A, A, B, C, A becomes A, B, C with n = 3.
void clean_polygon(int n, const double* xyz, const double* normals, Polygon& out) {
  out.xyz.clear();
  out.normals.clear();
  const auto same = [](const double* a, const double* b) {
    return std::fabs(a[0] - b[0]) <= kZero && std::fabs(a[1] - b[1]) <= kZero && std::fabs(a[2] - b[2]) <= kZero;
  };
  for (int i = 0; i < n; ++i) {
    const double* p = xyz + 3 * i;
    // Compares with the last point kept, not the last one read, so a run of tiny steps is kept
    // again once it has moved beyond the tolerance.
    if (!out.xyz.empty() && same(p, &out.xyz[out.xyz.size() - 3])) continue;
    out.xyz.insert(out.xyz.end(), p, p + 3);
    if (normals) out.normals.insert(out.normals.end(), normals + 3 * i, normals + 3 * i + 3);
  }
  out.n = static_cast<int>(out.xyz.size() / 3);
  if (out.n > 1 && same(out.xyz.data(), &out.xyz[out.xyz.size() - 3])) {
    --out.n;
    out.xyz.resize(out.xyz.size() - 3);
    if (normals) out.normals.resize(out.normals.size() - 3);
  }
  // A, B, A shrinks to two points and gives n = 0. The arrays still hold those points, so callers
  // must go by n and not by the array sizes.
  if (out.n < 3) out.n = 0;
}

}  // namespace zor::model::gl
