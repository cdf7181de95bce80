// Reading the native model file (new and old form) into the model. Every
// count, index and size taken from the file is checked before it is used; a
// record that fails a check is dropped and reading goes on at the next
// ":ENTITY" line.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/curve_convert.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/levels.h"
#include "model/main_params.h"
#include "model/model_services.h"
#include "model/spline_surface.h"
#include "entity_internal.h"
#include "model_file_internal.h"
#include "model_context.h"
#include "model/work_planes.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "base/shell_calls.h"
#include "utils/param_store.h"

namespace zor::model::file {
namespace {

// Limits that no model of this system reaches; larger values are damage.
constexpr long kMaxPoints = 50'000'000;
constexpr int kMaxLevels = 10'000;
constexpr int kMaxGrid = 10'000;
constexpr int kMaxOrder = 64;
constexpr int kMaxNesting = 64;

// The next line into the line buffer, remembering where it began: a line
// may hold NULs or be longer than the buffer, so its start cannot be found
// from the text kept.
bool fill_line(OpenFile& f) {
  f.line_start = std::ftell(f.file);
  f.line_complete = true;
  if (!std::fgets(f.line, kLineSize, f.file)) {
    f.line[0] = 0;
    return false;
  }
  // fgets stops early only at the line's end or the file's.
  const long end = std::ftell(f.file);
  if (f.line_start >= 0 && end - f.line_start >= kLineSize - 1) f.line_complete = f.line[kLineSize - 2] == '\n';
  return true;
}

// Reads past what is left of the line in the buffer.
void finish_line(OpenFile& f) {
  if (f.line_complete) return;
  int c;
  while ((c = std::fgetc(f.file)) != EOF && c != '\n') {
  }
  f.line_complete = true;
}

// Why a record could not be read.
struct Bad {
  bool end;       // the end of the file (or an error that ends the reading)
};

[[noreturn]] void fail(int got) { throw Bad{got < 0}; }
void need(int got, int want) {
  if (got < want) fail(got);
}

bool finite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

Point3d read_point() {
  Point3d p{};
  need(ReadFields("ddd", &p.x, &p.y, &p.z), 3);
  if (!finite(&p.x, 3)) fail(0);
  return p;
}
void read_point(double out[3]) {
  const Point3d p = read_point();
  out[0] = p.x, out[1] = p.y, out[2] = p.z;
}
double read_real() {
  double v = 0;
  need(ReadFields("d", &v), 1);
  if (!std::isfinite(v)) fail(0);
  return v;
}
int read_int() {
  int v = 0;
  need(ReadFields("i", &v), 1);
  return v;
}
void check(bool ok) {
  if (!ok) fail(0);
}

// A record (or value) the read could not take over: reported once a read.
void lose() {
  ReadLosses& l = read_losses();
  if (!l.reading_lost) error_message(kMsgBadRecord);
  l.reading_lost = true;
}

// Points are collected before anything is allocated, so that a damaged
// count costs no more memory than the file really holds.
std::vector<Point3d> read_points(long n) {
  check(n >= 0 && n <= kMaxPoints);
  std::vector<Point3d> v;
  for (long i = 0; i < n; ++i) v.push_back(read_point());
  return v;
}

// A polyline entity of the count's points; the caller gives it its type.
Obj3D* read_polyline(int count) {
  check(count > 0);
  const std::vector<Point3d> pts = read_points(count);
  return Obj3D_PolylineFromPoints(&pts[0].x, count);
}

template <typename T>
T* copy_array(const std::vector<T>& v) {
  auto* a = static_cast<T*>(model_malloc(sizeof(T) * (v.empty() ? 1 : v.size())));
  if (!a) {
    error_message(kErrNoMemory);
    fail(-1);
  }
  if (!v.empty()) std::memcpy(a, v.data(), sizeof(T) * v.size());
  return a;
}

// A curve record inside surface data; null when the file leaves it out.
CurveRecord* read_record(int* continued = nullptr) {
  const int number = read_int();
  int count = 0, cont = 0;
  double carried = 0;
  const int got = ReadFields("idi", &count, &carried, &cont);
  need(got, 1);
  if (continued) *continued = got >= 3 ? cont : 0;
  if (got == 1) return nullptr;
  check(std::isfinite(carried));
  const std::vector<Point3d> pts = read_points(count);
  CurveRecord* c = new_curve_record(count);
  if (!c) {
    error_message(kErrNoMemory);
    fail(-1);
  }
  if (count) std::memcpy(c->points, pts.data(), sizeof(Point3d) * count);
  c->number = number;
  c->carried = carried;
  return c;
}

// A chained list of curve records (continuation flag 1 between them).
void read_record_list(CurveRecord*& head, CurveRecord*& tail) {
  for (int cont = 1; cont;) {
    CurveRecord* c = read_record(&cont);
    if (!c) continue;
    c->prev = tail;
    (tail ? tail->next : head) = c;
    tail = c;
  }
}

void read_patch_grid(SurfaceData* s) {
  PatchGridPart& g = s->h.grid;
  read_record_list(g.first_head, g.first_tail);
  read_record_list(g.second_head, g.second_tail);
  check(s->u_range >= 1 && s->u_range < kMaxGrid + 1 && s->v_range >= 1 && s->v_range < kMaxGrid + 1);
  const long c = static_cast<long>(s->u_range), r = static_cast<long>(s->v_range);
  const long lines = (c + 1) * r + (r + 1) * c;
  check(c * r <= kMaxPoints / 4);
  std::vector<BoundaryEntry> bounds;
  for (long i = 0; i < lines; ++i) {
    int index = 0, number = 0, last = 0;
    double z1 = 0, z2 = 0, t0 = 0, t1 = 0;
    need(ReadFields("iiddddi", &index, &number, &z1, &z2, &t0, &t1, &last), 6);
    CurveRecord* curve = EntityList_FindById(g.first_head, number);
    if (!curve) curve = EntityList_FindById(g.second_head, number);
    if (!curve) {
      error_message(kMsgNoBoundary);
      fail(0);
    }
    check(std::isfinite(t0) && std::isfinite(t1));
    bounds.push_back(BoundaryEntry{curve, t0, t1});
  }
  std::vector<PatchRecord> patches;
  // Boundaries running in v come first, column lines by row; then those
  // running in u, row lines by column.
  const long u_first = (c + 1) * r;
  for (long row = 0; row < r; ++row)
    for (long col = 0; col < c; ++col) {
      PatchRecord p{};
      p.boundary[0] = static_cast<int>(row * (c + 1) + col);
      p.boundary[1] = p.boundary[0] + 1;
      p.boundary[2] = static_cast<int>(u_first + row * c + col);
      p.boundary[3] = static_cast<int>(u_first + (row + 1) * c + col);
      ReadFields("");
      ReadFields("");
      for (auto& t : p.twist) read_point(t);
      patches.push_back(p);
    }
  g.boundaries = copy_array(bounds);
  g.patches = copy_array(patches);
}

void read_spline_kind(SurfaceData* s) {
  int ou = 0, ov = 0, nu = 0, nv = 0;
  need(ReadFields("iiii", &ou, &ov, &nu, &nv), 4);
  check(ou >= 2 && ou <= kMaxOrder && ov >= 2 && ov <= kMaxOrder && nu >= ou && nv >= ov);
  check(static_cast<long>(nu) * nv <= kMaxPoints / 4);
  double in[4] = {};
  need(ReadFields("dddd", &in[0], &in[1], &in[2], &in[3]), 4);
  check(finite(in, 4));
  auto reals = [](long n, bool knots) {
    std::vector<double> v;
    for (long i = 0; i < n; ++i) {
      const double x = read_real();
      check(!knots || v.empty() || x >= v.back());  // knots never decrease
      v.push_back(x);
    }
    return v;
  };
  const std::vector<double> uk = reals(ou + nu, true), vk = reals(ov + nv, true);
  const std::vector<double> w = reals(static_cast<long>(nu) * nv, false);
  for (double x : w) check(x > 0);
  const std::vector<Point3d> pts = read_points(static_cast<long>(nu) * nv);
  // The interval never reaches beyond the knots.
  if (in[0] < uk[ou - 1]) in[0] = uk[ou - 1];
  if (in[1] > uk[nu]) in[1] = uk[nu];
  if (in[2] < vk[ov - 1]) in[2] = vk[ov - 1];
  if (in[3] > vk[nv]) in[3] = vk[nv];
  SplinePart& sp = s->h.spline;
  sp.u_interval[0] = in[0], sp.u_interval[1] = in[1];
  sp.v_interval[0] = in[2], sp.v_interval[1] = in[3];
  sp.surface = make_spline_surface(&pts[0].x, w.data(), uk.data(), ou - 1, nu, vk.data(), ov - 1, nv);
  if (!sp.surface) {
    error_message(kErrNoMemory);
    fail(0);
  }
}

void read_kind(SurfaceData* s) {
  SurfaceKindPart& h = s->h;
  switch (s->kind) {
    case kSurfRuled:
      h.ruled.first = read_record();
      h.ruled.second = read_record();
      break;
    case kSurfRevolution:
      h.revolution.curve = read_record();
      read_point(h.revolution.axis_dir);
      read_point(h.revolution.axis_point);
      h.revolution.angle = read_real();
      break;
    case kSurfSweep:
      need(ReadFields("iiii", &h.sweep.mode, &h.sweep.words[0], &h.sweep.words[1], &h.sweep.words[2]), 4);
      for (CurveRecord*& c : h.sweep.curves) c = read_record();
      break;
    case kSurfPatchGrid:
      read_patch_grid(s);
      break;
    case kSurfArcSweep: {
      h.arc.spine = read_record();
      h.arc.dir1 = read_record();
      h.arc.dir2 = read_record();
      h.arc.radius = read_real();
      const int m = read_int();
      check(m >= 0 && m < kMaxPoints);
      std::vector<double> a;
      for (int i = 0; i <= m; ++i) a.push_back(read_real());
      h.arc.angles = copy_array(a);
      h.arc.angle_count = m;
      break;
    }
    case kSurfBezierGrid: {
      int n = 0, m = 0;
      need(ReadFields("ii", &n, &m), 2);
      check(n >= 1 && m >= 1 && n <= kMaxGrid && m <= kMaxGrid);
      const std::vector<Point3d> pts = read_points(static_cast<long>(n) * m);
      h.bezier.points = copy_array(pts);
      h.bezier.n = n;
      h.bezier.m = m;
      break;
    }
    case kSurfSpline:
      read_spline_kind(s);
      break;
  }
}

Obj3D* read_record_at(int depth);

// Holds an entity being read; deletes it unless released.
struct Held {
  Obj3D* e = nullptr;
  ~Held() {
    if (e) Obj3D_Delete(e);
  }
  Obj3D* release() {
    Obj3D* r = e;
    e = nullptr;
    return r;
  }
};

bool is_curve(const Obj3D* e) { return e && (e->type & kMaskCurves); }

void commit_and_show(Obj3D* e) {
  Obj3D_UpdateExtent(e);
  Obj3D_Commit(e);
  if (Obj3D_IsShown(e)) display_entity(e);
}

// The box of a trimming curve's parameter points (a polyline, a line or a
// chain: splines are made polylines before attaching).
void parameter_extent(Obj3D* curve) {
  bool first = true;
  auto add = [&](const Point3d& p) {
    const double q[3] = {p.x, p.y, p.z};
    if (first) {
      for (int k = 0; k < 3; ++k) curve->ext_min[k] = curve->ext_max[k] = q[k];
      first = false;
    } else {
      ExtentAddPoint(curve->ext_min, curve->ext_max, q);
    }
  };
  if (CurveRecord* c = CurveOf(curve)) {
    for (int i = 0; i < c->count; ++i) add(c->points[i]);
  } else if (PointChain* ch = ChainOf(curve)) {
    for (PointNode* n = ch->head; n; n = n->next) add(n->point);
  }
}

// Gives a trimming curve to its surface; false ends the reading.
bool attach_trim_curve(Obj3D* curve, Obj3D* surface) {
  auto count_of = [](Obj3D* e) {
    if (CurveRecord* c = CurveOf(e)) return c->count;
    return ChainOf(e) ? ChainOf(e)->count : 0;
  };
  if (count_of(curve) < 2) {
    Obj3D_Delete(curve);
    return true;
  }
  if (!(curve->type & kTypeOnSurface)) {
    // No projection onto the surface is available: the curve stays an
    // ordinary entity of the model.
    commit_and_show(curve);
    return true;
  }
  if (curve->type & kTypeSpline) {
    Obj3D* poly = Obj3D_SplineToPolyline(curve);
    Obj3D_Delete(curve);
    if (!poly) return false;
    poly->type |= kTypeOnSurface;
    curve = poly;
  }
  Point3d first{}, last{};
  if (CurveRecord* c = CurveOf(curve)) {
    first = c->points[0], last = c->points[c->count - 1];
  } else if (PointChain* ch = ChainOf(curve)) {
    first = ch->head->point, last = ch->tail->point;
  }
  if (first.x != last.x || first.y != last.y) {
    DisplayLock lock;
    if (CurveRecord* c = CurveOf(curve)) {
      auto* grown = static_cast<Point3d*>(model_realloc(c->points, sizeof(Point3d) * (c->count + 1)));
      if (!grown) {
        error_message(kErrNoMemory);
        Obj3D_Delete(curve);
        return false;
      }
      c->points = grown;
      c->points[c->count++] = first;
    } else if (!Obj3D_ChainAddPoint(curve, first.x, first.y, first.z)) {
      Obj3D_Delete(curve);
      return false;
    }
  }
  if (!Obj3D_AttachToSurface(curve, surface)) {
    Obj3D_Delete(curve);
    return false;
  }
  // Attaching keeps the points inside the surface's parameter range: the
  // extent follows the points kept, in the parameter plane as a trimming
  // curve made in a session has it.
  parameter_extent(curve);
  Obj3D_Unlink(curve);
  return true;
}

void read_surface_fields(Obj3D* e, int depth) {
  SurfaceData* s = SurfaceOf(e);
  double u = 0, v = 0, offset = 0;
  int kind = 0, orientation = 0;
  const int got = ReadFields("ddidi", &u, &v, &kind, &offset, &orientation);
  need(got, 3);
  check(kind >= kSurfRuled && kind <= kSurfSpline && std::isfinite(u) && std::isfinite(v));
  s->kind = kind;
  s->u_range = kind == kSurfRevolution ? 1.0 : u;
  s->v_range = kind == kSurfRevolution ? 1.0 : v;
  check(got < 4 || std::isfinite(offset));
  s->offset = got >= 4 ? offset : 0.0;
  s->orientation = got >= 5 ? orientation : 0;
  read_kind(s);
  if (kind == kSurfRevolution) s->u_range = u, s->v_range = v;

  int a = 0, b = 0, c = 0, d = 0, ntrim = 0;
  const int n = ReadFields("iiiii", &a, &b, &c, &d, &ntrim);
  need(n, 3);
  if (n < 4) d = c;
  const bool trimmed = e->type & kTypeTrimmed;
  if (a >= 1 && b >= 1) {
    check(c >= 0 && d >= 0 && a <= kMaxGrid && b <= kMaxGrid && c <= kMaxPoints && d <= kMaxPoints);
    long total = static_cast<long>(a) * c + static_cast<long>(b) * d;
    std::vector<int32_t> starts;
    if (trimmed) {
      check(ntrim >= 0 && ntrim < kMaxPoints);
      for (int i = 0; i <= ntrim; ++i) {
        const int x = read_int();
        check(x >= 0 && (starts.empty() || x >= starts.back()));
        starts.push_back(x);
      }
      total = starts.back();
    }
    const std::vector<Point3d> pts = read_points(total);
    // A trimmed layout without a single line is no display: the grid counts
    // beside it would have the drawing walk points that are not there. The
    // lines are built again from the surface and its loops.
    if (!trimmed || ntrim > 0) {
      s->display = copy_array(pts);
      if (trimmed) {
        s->trim_starts = copy_array(starts);
        s->trim_count = ntrim;
      }
      s->vline_count = a, s->uline_count = b, s->pts_per_vline = c, s->pts_per_uline = d;
    }
  }

  if (!trimmed) return;
  const int curves = read_int();
  check(curves >= 0 && curves < kMaxPoints);
  Held first;
  for (int i = 0; i < curves; ++i) {
    Obj3D* k = read_record_at(depth + 1);
    if (!k) fail(-1);
    if (!is_curve(k)) {
      lose();
      Obj3D_Delete(k);
    } else if (!first.e) {
      first.e = k;
    } else if (!attach_trim_curve(k, e)) {
      fail(-1);
    }
  }
  if (first.e && !attach_trim_curve(first.release(), e)) fail(-1);
  if (!s->curves) {
    // No trimming curve came: the surface is an untrimmed one, and the
    // display points laid out along the missing curves are no display
    // lines of it; they are built again from the surface.
    e->type &= ~kTypeTrimmed;
    model_free(s->trim_starts);
    model_free(s->display);
    s->trim_starts = nullptr;
    s->display = nullptr;
    s->trim_count = 0;
  }
}

// A surface stored without display points gets its display lines computed
// from the model's display settings, so that it can be seen and picked.
// Control points that the evaluation overflows on (coordinates near the end
// of the doubles) give display points that are not numbers: such a surface
// can be neither drawn nor measured, and its extent could not be saved to
// be read again, so its record is damaged.
void read_surface(Obj3D* e, int depth) {
  read_surface_fields(e, depth);
  if (!SurfaceOf(e)->display) build_surface_display(e);
  const SurfaceData* s = SurfaceOf(e);
  const int n = s->display ? SurfaceDisplayCount(e) : 0;
  for (int i = 0; i < n; ++i) check(finite(&s->display[i].x, 3));
}

void read_shell(Obj3D* e, int depth) {
  const int n = read_int();
  check(n >= 0 && n < kMaxPoints);
  std::vector<int> flags;
  for (int i = 0; i < n; ++i) flags.push_back(read_int());
  for (int i = 0; i < n; ++i) {
    Obj3D* k = read_record_at(depth + 1);
    if (!k) fail(-1);
    if (!(k->type & kMaskSurfaces)) {
      lose();
      Obj3D_Delete(k);
      continue;
    }
    Obj3D_UpdateExtent(k);
    if (!Obj3D_ShellAddSurface(e, k, flags[i])) {
      Obj3D_Delete(k);
      fail(-1);
    }
  }
}

// True when the plane record goes on with 2D records; a model written
// without drawings goes on with the next entity (or ends). The file is left
// where it was.
bool plane_has_2d_records() {
  OpenFile& f = open_file();
  const long at = std::ftell(f.file);
  char line[kLineSize];
  const bool more = std::fgets(line, sizeof line, f.file) && std::strncmp(line, ":ENTITY", 7) != 0;
  if (at < 0 || std::fseek(f.file, at, SEEK_SET) != 0) fail(0);
  return more;
}

// A plane record: its 2D records go into an existing work plane of the same
// name and frame (null returned, *merged set) or into a new plane entity.
Obj3D* read_plane(bool* merged) {
  char name[kLineSize] = {};
  const int got = ReadFields("s", name);
  need(got, 0);
  name[std::strcspn(name, "\r\n\t")] = 0;
  double o[3], x[3], y[3];
  read_point(o);
  read_point(x);
  read_point(y);
  Obj3D* e = FindWorkPlane(name, o, x, y);
  *merged = e != nullptr;
  if (!e) {
    e = Obj3D_CreatePlane();
    if (!e) fail(-1);
    Obj3D_SetPlaneFrame(e, o, x, y);
    plat::copy_bounded(name, PlaneOf(e)->name, static_cast<int>(sizeof PlaneOf(e)->name));
  }
  PlaneData* p = PlaneOf(e);
  if (p->detail && lib2d().read_detail && plane_has_2d_records()) {
    if (!lib2d().read_detail(p->detail, e)) {
      if (!*merged) Obj3D_Delete(e);
      fail(0);
    }
    // The drawing read becomes the plane's 3D twins: shown as the drawing shows them.
    DisplayPlaneEntities(e);
  }
  return e;
}

// Skips to the next ":ENTITY" line; false at the end of the file.
bool find_entity_line() {
  OpenFile& f = open_file();
  for (;;) {
    if (!std::strncmp(f.line, ":ENTITY", 7)) {
      f.entity_start = f.line_start;
      finish_line(f);
      f.line[0] = 0;
      return true;
    }
    if (!fill_line(f)) return false;
  }
}

// A record of a kind this reader does not know, from its ":ENTITY" line up
// to the next one (left in the line buffer) or the end of the file, kept
// as it stands. false when its text cannot be got back.
bool keep_unknown_record() {
  OpenFile& f = open_file();
  if (f.entity_start < 0 || std::fseek(f.file, f.entity_start, SEEK_SET) != 0) return false;
  // Read a byte at a time: a line may hold a NUL, which a string-based line
  // read would cut the text at, and the record would then not read back.
  std::string text, line;
  f.line[0] = 0;
  for (bool first = true;; first = false) {
    line.clear();
    const long line_start = std::ftell(f.file);
    int c;
    while ((c = std::fgetc(f.file)) != EOF) {
      line += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (line.empty()) break;
    if (!first && !line.compare(0, 7, ":ENTITY")) {
      plat::copy_bounded(line.c_str(), f.line, kLineSize);
      f.line_start = line_start;
      f.line_complete = true;
      break;
    }
    text += line;
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  read_losses().kept.push_back(std::move(text));
  return true;
}

// The next record (nested ones included); null at the end of the file.
// Damaged records are dropped and the next one is read.
Obj3D* read_record_at(int depth) {
  if (depth > kMaxNesting) {
    lose();
    return nullptr;
  }
  for (;;) {
    if (!find_entity_line()) return nullptr;
    int type = 0, level = 0, visible = 0, colour = 0, style = 0;
    const int head = ReadFields("ii", &type, &level);
    const int look = head < 2 ? head : ReadFields("iii", &visible, &colour, &style);
    double ext[6];
    const int extent = look < 3 ? look : ReadFields("dddddd", &ext[0], &ext[1], &ext[2], &ext[3], &ext[4], &ext[5]);
    // A record without all six numbers of its extent is damaged, whatever
    // its kind: a known one would read its data from the lines after, an
    // unknown one would be kept only while another record follows it.
    if (head < 2 || look < 3 || extent < 6) {
      lose();
      if (extent < 0) return nullptr;  // the file ends inside the record
      continue;
    }
    const uint32_t word = static_cast<uint32_t>(type);
    Held h;
    bool merged = false;
    try {
      switch (word & kTypeBits) {
        case kTypePoint: {
          const Point3d p = read_point();
          h.e = Obj3D_CreatePoint(p.x, p.y, p.z);
          break;
        }
        case kTypeSpline:
        case kTypeLine:
        case kTypePolyline: {
          int count = 0;
          double carried = 0;
          need(ReadFields("id", &count, &carried), 2);
          h.e = read_polyline(count);
          break;
        }
        case kTypeSurface:
          h.e = Obj3D_CreateSurface();
          if (!h.e) fail(-1);
          h.e->type = word & ~static_cast<uint32_t>(kTypeHasTwin);
          read_surface(h.e, depth);
          break;
        case kTypeShell:
          h.e = Obj3D_CreateShell();
          if (!h.e) fail(-1);
          read_shell(h.e, depth);
          break;
        case kTypePlane: {
          Obj3D* p = read_plane(&merged);
          if (!merged) h.e = p;
          break;
        }
        default:
          // A kind this reader does not know (a newer one) is kept as it
          // stands at the top level; inside another record it is lost.
          if (depth > 0 || !keep_unknown_record()) lose();
          continue;
      }
    } catch (const Bad& bad) {
      lose();
      if (bad.end) return nullptr;
      continue;
    }
    if (merged) continue;
    if (!h.e) {  // no memory
      lose();
      return nullptr;
    }
    Obj3D* e = h.release();
    // A surface whose record brought no trimming curve is no trimmed
    // surface: its reading cleared the bit the type word still holds (kept,
    // it was saved as a trimmed record without its trimming data).
    uint32_t kind = word & ~static_cast<uint32_t>(kTypeHasTwin | kTypeChain);
    if (SurfaceOf(e) && !(e->type & kTypeTrimmed)) kind &= ~static_cast<uint32_t>(kTypeTrimmed);
    Obj3D_SetType(e, kind);
    Obj3D_SetFlags(e, visible == 1 ? kStateVisible : (kStateVisible | kStateClearBits));
    const int c = colour < 0 ? (colour > -12 ? -colour : 12) : colour;
    e->colour = c < 12 ? c : 0;
    e->level = level >= 0 && level <= GetMaxLevel() ? level : GetWorkingLevel();
    return e;
  }
}

// ---- Header ----

std::string title_from(const char* line) {
  std::string t(line, std::strcspn(line, "\r\n\t"));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  OemToCharBuffA(t.data(), t.data(), static_cast<unsigned long>(t.size()));
  return t;
}

// A view window that is no window is replaced, and the file did not hold
// what a model file holds there: the read is a lossy one.
void repair_window(double w[4], int got) {
  if (got < 4 || !finite(w, 4) || !(w[0] < w[1]) || !(w[2] < w[3])) {
    w[0] = 0, w[1] = 10, w[2] = 0, w[3] = 10;
    lose();
  }
}

// Lines 3 to 11 (the old form skips line 10). 0 at the end of the file.
int read_fixed_header(bool old_form) {
  ModelHeader& h = model_header();
  int view = 0;
  if (ReadFields(" i", &view) < 0) return 0;
  h.view = view >= 0 && view <= 3 ? view : 0;
  for (auto& w : h.windows) {
    double t[4] = {0, 0, 0, 0};
    const int got = ReadFields("dddd", &t[0], &t[1], &t[2], &t[3]);
    if (got < 0) return 0;
    repair_window(t, got);
    std::memcpy(w, t, sizeof t);
  }
  double scale = 1, depth = 0, tol = 0;
  const int g8 = ReadFields("ddd", &scale, &depth, &tol);
  if (g8 < 0) return 0;
  if (g8 >= 1 && std::isfinite(scale) && scale > 0) h.scale = scale;
  if (!(tol > 0) || !std::isfinite(tol)) tol = 1e-05;
  ZorSetTolerance(tol);
  ZprmSetSection("Sys/Main/");
  if (g8 >= 2 && std::isfinite(depth)) ZprmSetDouble("Depth", depth);
  ZprmSetDouble("Tolerance", tol);
  zor::base::status_show_depth(g8 >= 2 ? depth : 0.0);
  int d[5] = {0, 0, 0, 16, 16};
  const int g9 = ReadFields("iiiii", &d[0], &d[1], &d[2], &d[3], &d[4]);
  if (g9 < 0) return 0;
  if (g9 >= 3) {
    for (int i = 0; i < 3; ++i) d[i] = d[i] < 2 ? 2 : d[i];
    if (g9 == 3) d[3] = d[4] = 16;
    if (g9 == 4) d[4] = d[3];
    // Every display line has both its ends: fewer than 2 points per line
    // would divide the parameter range by zero.
    for (int i = 3; i < 5; ++i) d[i] = d[i] < 2 ? 2 : d[i];
    const double load = (double(d[0]) * d[3] + double(d[1]) * d[4]) * 24;
    if (load >= 268435455.0) {
      error_message(kMsgTooDense);
      d[0] = 3, d[1] = 5, d[3] = 16, d[4] = 16;
    }
    const char* keys[5] = {"NU_Lines", "NV_Lines", "nPoints", "NU_Points", "NV_Points"};
    for (int i = 0; i < 5; ++i) ZprmSetInt(keys[i], d[i]);
  }
  if (old_form) {
    if (ReadFields("") < 0) return 0;
  } else {
    int col[5];
    const int g10 = ReadFields("iiiii", &col[0], &col[1], &col[2], &col[3], &col[4]);
    if (g10 < 0) return 0;
    const int cats[5] = {kCatSurface, kCatSpline, kCatPolyline, kCatLine, kCatPoint};
    for (int i = 0; i < g10 && i < 5; ++i)
      SetCategoryColorSetting(cats[i], col[i] > 12 ? 12 : (col[i] < 0 ? 0 : col[i]));
  }
  int plane = 1;
  const int g11 = ReadFields("i", &plane);
  if (g11 < 0) return 0;
  h.base_plane = plane >= 0 && plane <= 3 ? plane : 1;
  zor::base::status_show_number(h.base_plane + 1);
  return 1;
}

bool read_levels(bool merge) {
  int n = 0, working = 1, count = 0;
  const int got = ReadFields("iii", &n, &working, &count);
  if (got < 1) return false;
  if (got < 3) count = n;
  if (n < 0 || n > kMaxLevels) n = 0;
  if (count < 0 || count > kMaxLevels) count = GetMaxLevel();
  if (!merge) AddLevel(count, 0, nullptr);
  for (int i = 0; i < n; ++i) {
    int level = 0, state = 0;
    char comment[kLineSize] = {};
    if (ReadFields("iis", &level, &state, comment) < 2) return false;
    if (level < 0 || level > kMaxLevels) {
      lose();
      continue;
    }
    comment[std::strcspn(comment, "\r\n\t")] = 0;
    OemToCharBuffA(comment, comment, static_cast<unsigned long>(std::strlen(comment)));
    AddLevel(level, state, *comment ? comment : nullptr);
  }
  if (!merge && working >= 1 && working <= GetMaxLevel()) SetWorkingLevel(working);
  return true;
}

// Reads n reals of a line into out; values that are not finite are refused
// (reported as a loss) and out keeps what it held.
template <std::size_t N>
void read_reals(const char* format, double (&out)[N]) {
  double v[N];
  std::copy(std::begin(out), std::end(out), v);
  static_assert(N <= 7);
  ReadFields(format, &v[0], &v[N > 1 ? 1 : 0], &v[N > 2 ? 2 : 0], &v[N > 3 ? 3 : 0], &v[N > 4 ? 4 : 0],
             &v[N > 5 ? 5 : 0], &v[N > 6 ? 6 : 0]);
  if (!finite(v, static_cast<int>(N))) {
    lose();
    return;
  }
  std::copy(std::begin(v), std::end(v), out);
}

void read_parameters() {
  ModelHeader& h = model_header();
  const int n = read_int();
  if (n >= 1) read_reals("dddd", h.tool);
  if (n >= 2) ReadFields("iiii", &h.modes[0], &h.modes[1], &h.modes[2], &h.modes[3]);
  if (n >= 3) {
    read_reals("ddddddd", h.strategy);
    h.strategy[3] = 0;
  }
  if (n >= 6)
    for (auto& row : h.iso) read_reals("ddd", row);
  if (n >= 8) {
    int* k = h.stock_ints;
    read_reals("dddddd", h.stock_reals);
    // Reading stores the stock block: its allowance becomes the current one.
    h.allowance = h.stock_reals[3];
    ReadFields("iiiiiiii", &k[0], &k[1], &k[2], &k[3], &k[4], &k[5], &k[6], &k[7]);
  }
  if (n >= 9) {
    double* b = h.stock_box;
    int mode = h.stock_mode;
    double box[6];
    std::copy(b, b + 6, box);
    ReadFields("idddddd", &mode, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    if (!finite(box, 6)) {
      lose();
      return;
    }
    h.stock_mode = mode;
    std::copy(box, box + 6, b);
  }
}

bool next_line() { return fill_line(open_file()); }

// Reads the header sections in any order; the first other line stays in
// the line buffer for the entity reader.
void read_sections(bool merge) {
  OpenFile& f = open_file();
  while (next_line()) {
    if (!std::strncmp(f.line, ":LEVELS", 7)) {
      if (!read_levels(merge)) return;
    } else if (!std::strncmp(f.line, ":PARAMTABLE", 11)) {
      if (merge) continue;
      ZPRM_reset();
      if (!ZPRM_ReadTable(f.file)) return;
      ReadMainParams();
    } else if (!std::strncmp(f.line, ":PARAMETERS", 11)) {
      if (merge) continue;
      try {
        read_parameters();
      } catch (const Bad&) {
        return;
      }
    } else {
      return;
    }
  }
}

// A top-level entity, checked, committed and drawn: a curve of too few
// points for its type is dropped in either form, as the saved model would
// lose it on the next read.
void take_entity(Obj3D* e) {
  if (e->type & kTypeOnSurface) {  // a surface curve without its surface
    lose();
    Obj3D_Delete(e);
    return;
  }
  if (CurveRecord* c = CurveOf(e)) {
    const bool spline = e->type & kTypeSpline;
    // A spline is made of 3k + 1 control points.
    if ((spline && (c->count < 4 || (c->count - 1) % 3)) || (!spline && c->count < 2)) {
      lose();
      Obj3D_Delete(e);
      return;
    }
  }
  commit_and_show(e);
}

bool blank(const char* text) {
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

// Whether the line in the buffer and every line after it hold only white
// space.
bool rest_is_blank() {
  OpenFile& f = open_file();
  if (!blank(f.line)) return false;
  for (int c; (c = std::fgetc(f.file)) != EOF;)
    if (!std::isspace(c)) return false;
  return true;
}

// Old form: label, type bit number and type word, visibility, extent, data.
void read_old_entities() {
  for (;;) {
    int label = 0, bit = 0, word = 0;
    const int got = ReadFields("iii", &label, &bit, &word);
    if (got < 2) {
      // Blank lines may close the file; anything else is text that no
      // record of the old form could be read from.
      if (got >= 0 && !rest_is_blank()) lose();
      return;
    }
    if (got == 2) word = bit >= 0 && bit < 16 ? 1 << bit : 0;
    int visible = 0, u1 = 0, u2 = 0;
    double ext[6];
    if (ReadFields("iii", &visible, &u1, &u2) < 3 ||
        (word != 1 && word != 2 && word != 4 && word != 8 && word != 16)) {
      lose();
      return;
    }
    if (ReadFields("dddddd", &ext[0], &ext[1], &ext[2], &ext[3], &ext[4], &ext[5]) < 0) {
      lose();
      return;
    }
    Held h;
    try {
      if (word == kTypePoint) {
        const Point3d p = read_point();
        h.e = Obj3D_CreatePoint(p.x, p.y, p.z);
      } else if (word == kTypeSurface) {
        h.e = Obj3D_CreateSurface();
        if (!h.e) return;
        h.e->type = kTypeSurface;
        read_surface(h.e, 0);
      } else {
        int count = 0;
        double unused = 0;
        if (ReadFields("id", &count, &unused) < 2) {
          lose();
          return;
        }
        h.e = read_polyline(count);
      }
    } catch (const Bad&) {
      lose();
      return;
    }
    if (!h.e) {
      lose();
      return;
    }
    Obj3D* e = h.release();
    Obj3D_SetType(e, static_cast<uint32_t>(word));
    Obj3D_SetFlags(e, visible == 1 ? kStateVisible : (kStateVisible | kStateClearBits));
    e->level = GetWorkingLevel();
    take_entity(e);
  }
}


int load_from(FILE* f, int mode) {
  attach(f);
  OpenFile& o = open_file();
  const bool merge = mode == 1;
  ReadLosses& losses = read_losses();
  losses.reading_lost = false;
  if (!merge) losses.kept.clear();
  int ok = 1;
  char title[kLineSize] = {};
  if (!std::fgets(title, kLineSize, f)) ok = 0;
  if (ok) {
    ok = next_line() ? 1 : 0;
    o.new_form = !std::strncmp(o.line, ":HEADER", 7);
    if (!merge) set_model_title(title_from(title).c_str());
  }
  if (ok && !o.new_form) {
    // The line read is the first line of the fixed header: read it again.
    std::fseek(f, 0, SEEK_SET);
    std::fgets(title, kLineSize, f);
  }
  if (ok) {
    if (merge) {
      for (int i = 0; i < 9; ++i) ReadFields("");
      if (o.new_form) read_sections(true);
    } else {
      ok = read_fixed_header(!o.new_form);
      if (ok && o.new_form) read_sections(false);
    }
  }
  if (ok && o.new_form) {
    // The count read so far, shown at most once a second.
    int count = 0;
    auto shown = std::chrono::steady_clock::now();
    while (Obj3D* e = read_record_at(0)) {
      take_entity(e);
      ++count;
      const auto now = std::chrono::steady_clock::now();
      if (now - shown >= std::chrono::seconds(1)) {
        zor_message(kMsgEntitiesRead, count);
        shown = now;
      }
    }
  } else if (ok) {
    read_old_entities();
  }
  attach(nullptr);
  return ok;
}

// After opening a model (mode 0): whether it lost records of its file.
void mark_losses(const char* path, int mode) {
  if (mode != 0) return;
  ReadLosses& l = read_losses();
  l.lossy = l.reading_lost;
  l.path = l.lossy && path ? path : "";
}

}  // namespace

ReadLosses& read_losses() { return model_context().read_losses; }

}  // namespace zor::model::file

using namespace zor::model;
using namespace zor::model::file;

extern "C" {

int ReadFields(const char* format, ...) {
  OpenFile& f = open_file();
  if (!f.file || !fill_line(f)) return -1;
  const char* p = f.line;
  if (!*p || *p == '\n' || (*p == '\r' && p[1] == '\n')) return 0;
  va_list args;
  va_start(args, format);
  int n = 0;
  for (const char* k = format ? format : ""; *k; ++k) {
    if (*k == ' ') continue;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v') ++p;
    if (*k == 's') {
      char* out = va_arg(args, char*);
      std::strcpy(out, p);
      ++n;
      break;
    }
    if (!*p || static_cast<unsigned char>(*p) >= 128) break;
    char* end = nullptr;
    if (*k == 'd') {
      const double v = std::strtod(p, &end);
      if (end == p) break;
      *va_arg(args, double*) = v;
    } else if (*k == 'i' || *k == 'l') {
      errno = 0;
      long v = std::strtol(p, &end, 0);
      if (end == p) break;
      if (v > INT32_MAX) v = INT32_MAX;
      if (v < INT32_MIN) v = INT32_MIN;
      *va_arg(args, int*) = static_cast<int>(v);
    } else {
      break;
    }
    p = end;
    ++n;
  }
  va_end(args);
  return n;
}

Obj3D* ReadEntity() { return open_file().file ? read_record_at(0) : nullptr; }

int ReadModel3D() {
  OpenFile& f = open_file();
  if (!f.file) return 0;
  char title[kLineSize] = {};
  if (!std::fgets(title, kLineSize, f.file)) return 0;
  set_model_title(title_from(title).c_str());
  if (!next_line() || std::strncmp(f.line, ":HEADER", 7)) return 0;
  if (!read_fixed_header(false)) return 0;
  read_sections(false);
  return 1;
}

int LoadModel3D(const char* path, int mode) {
  FILE* f = path && *path ? std::fopen(plat::resolve_path(path).c_str(), "r") : nullptr;
  if (!f) {
    zor_error_message(kMsgOpenFailed, path ? path : "");
    return 0;
  }
  status_message(kMsgReading);
  const int ok = load_from(f, mode);
  mark_losses(path, mode);
  std::fclose(f);
  status_message(0);
  // An empty file or one cut short in its header is said so (once), never
  // taken for an empty model.
  if (!ok && !read_losses().reading_lost) zor_error_message(kMsgBadRecord, path);
  redraw_view();
  return ok;
}

}  // extern "C"

namespace zor::model {

int load_model_text(const char* text, std::size_t size, int mode) {
  FILE* f = fmemopen(const_cast<char*>(text), size, "r");
  if (!f) return 0;
  const int ok = file::load_from(f, mode);
  file::mark_losses("", mode);
  std::fclose(f);
  return ok;
}

bool model_read_with_losses() { return file::read_losses().lossy; }
const std::string& model_lossy_path() { return file::read_losses().path; }
const std::vector<std::string>& kept_model_records() { return file::read_losses().kept; }
void forget_model_read_losses() { file::read_losses() = file::ReadLosses{}; }
void forget_model_losses_mark() {
  file::read_losses().lossy = false;
  file::read_losses().path.clear();
}

}  // namespace zor::model
