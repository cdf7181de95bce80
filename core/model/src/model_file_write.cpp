// Writing the native model file: title, header sections and one ":ENTITY"
// record per entity, nested records inside surfaces, shells and planes.
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/levels.h"
#include "model/main_params.h"
#include "model/model_services.h"
#include "model/session.h"
#include "model/spline_surface.h"
#include "model_file_internal.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "base/messages.h"
#include "base/model_file_stream.h"
#include "base/shell_state.h"
#include "platform/replace_file.h"
#include "base/window_messages.h"
#include "base/model_file_stream.h"
#include "utils/file_utils.h"
#include "utils/param_store.h"

namespace zor::model::file {
namespace {

double tolerance() {
  double t = 0;
  ZorGetTolerance(&t);
  return t;
}

// Every line goes through here; the first failure is remembered and makes
// every later write fail too.
bool out(const char* format, ...) {
  // The file and the failure flag sit in the session's OpenFile, so attach must have set a file
  // before this call. With none set, the call returns false but leaves write_failed as it was.
  OpenFile& f = open_file();
  if (!f.file || f.write_failed) return false;
  va_list args;
  va_start(args, format);
  const int n = std::vfprintf(f.file, format, args);
  va_end(args);
  // ferror stays set on a stream until it is cleared, so this also catches an error left by code
  // that wrote to the same FILE without going through here.
  if (n < 0 || std::ferror(f.file)) f.write_failed = true;
  return !f.write_failed;
}

// A coordinate line: each value left-justified in 19 columns with up to 19
// significant digits, which keeps every double exactly.
bool coords(const double p[3]) { return out(" %-19.19g %-19.19g %-19.19g\n", p[0], p[1], p[2]); }
bool coords(const Point3d& p) { return out(" %-19.19g %-19.19g %-19.19g\n", p.x, p.y, p.z); }

// A real of entity geometry in the "%14.5e" columns when that form gives
// the value back exactly; otherwise with 17 significant digits, which the
// same reader takes.
std::string real(double v) {
  // The short form is parsed back and compared. 0.1 becomes 1.00000e-01, which reads back equal
  // and is kept; 1.0/3 becomes 3.33333e-01, which does not, so the long form is used. NaN compares
  // unequal to itself and takes the long form too.
  char text[64];
  std::snprintf(text, sizeof text, "%14.5e", v);
  if (std::strtod(text, nullptr) != v) std::snprintf(text, sizeof text, "%24.17e", v);
  return text;
}

// The first matching bit decides, so the order of the tests matters when several are set. A chain
// shares the polyline's name, and the ON SURFACE and TRIMMED suffixes are added by WriteEntity.
const char* type_name(uint32_t type) {
  if (type & kTypePoint) return "POINT";
  if (type & kTypeLine) return "LINE";
  if (type & (kTypePolyline | kTypeChain)) return "POLYGON";
  if (type & kTypeSpline) return "SPLINE";
  if (type & kTypeSurface) return "SURFACE";
  if (type & kTypeShell) return "SHELL";
  if (type & kTypePlane) return "PLANE3D";
  return "";
}

// Writes the number, then count, carried value and continuation flag, then the points. A null
// curve still produces both header lines with zeros, so an absent curve keeps its place among the
// records around it.
bool write_record(const CurveRecord* c, int continued) {
  const int n = c ? c->count : 0;
  if (!out(" %4d\n", c ? c->number : 0)) return false;
  if (!out(" %4d %s %4d\n", n, real(c ? c->carried : 0.0).c_str(), continued)) return false;
  for (int i = 0; i < n; ++i)
    if (!coords(c->points[i])) return false;
  return true;
}

// The flag is 1 while another record follows and 0 on the last, so a list of three is flagged 1,
// 1, 0. An empty list writes no line and succeeds.
bool write_record_list(const CurveRecord* head) {
  for (const CurveRecord* c = head; c; c = c->next)
    if (!write_record(c, c->next ? 1 : 0)) return false;
  return true;
}

// Turns a parameter range into a whole number of patches: 3.0 gives 3 and 2.7 gives 2. Zero,
// negative, NaN and values from 1e6 up give 0, which also keeps the cast within the range of int.
int grid_size(double range) { return range > 0 && range < 1e6 ? static_cast<int>(range) : 0; }

// Writes the part that depends on the surface kind, between the common line and the display counts
// of write_surface. Each kind has its own fixed sequence of lines, so reordering the writes
// changes the file format. An unlisted kind adds nothing and still succeeds.
bool write_kind(const SurfaceData* s) {
  const SurfaceKindPart& h = s->h;
  switch (s->kind) {
    case kSurfRuled:
      // The two curves are separate records, not a list, so both carry the continuation flag 0.
      return write_record(h.ruled.first, 0) && write_record(h.ruled.second, 0);
    case kSurfRevolution:
      return write_record(h.revolution.curve, 0) && coords(h.revolution.axis_dir) &&
             coords(h.revolution.axis_point) && out(" %s\n", real(h.revolution.angle).c_str());
    case kSurfSweep:
      if (!out(" %4d %4d %4d %4d\n", h.sweep.mode, h.sweep.words[0], h.sweep.words[1], h.sweep.words[2]))
        return false;
      for (const CurveRecord* c : h.sweep.curves)
        if (!write_record(c, 0)) return false;
      return true;
    case kSurfPatchGrid: {
      if (!write_record_list(h.grid.first_head) || !write_record_list(h.grid.second_head)) return false;
      const int c = grid_size(s->u_range), r = grid_size(s->v_range);
      // Counts the edges of a grid of c by r patches. With c = 3 and r = 2 that is 4 * 2 + 3 * 3 =
      // 17 boundary entries, and the array must hold at least that many.
      const int lines = (c + 1) * r + (r + 1) * c;
      for (int i = 0; i < lines && h.grid.boundaries; ++i) {
        const BoundaryEntry& b = h.grid.boundaries[i];
        // The entry number starts at 1, a boundary without a curve refers to number 0, and the
        // last column is 1 until the final entry, which gets 0.
        if (!out(" %4d %4d %14.5e %14.5e %s %s %4d\n", i + 1, b.curve ? b.curve->number : 0, 0.0, 0.0,
                 real(b.start).c_str(), real(b.end).c_str(), i + 1 < lines ? 1 : 0))
          return false;
      }
      for (int i = 0; i < c * r && h.grid.patches; ++i) {
        // Two lines of zeros stand before the twist vectors of each patch; they are constant and
        // take nothing from the patch.
        if (!out(" 0 0 0 0\n") || !out(" 0 0 0 0\n")) return false;
        for (const double* t : h.grid.patches[i].twist)
          if (!coords(t)) return false;
      }
      return true;
    }
    case kSurfArcSweep:
      if (!write_record(h.arc.spine, 0) || !write_record(h.arc.dir1, 0) || !write_record(h.arc.dir2, 0)) return false;
      if (!out(" %s\n", real(h.arc.radius).c_str()) || !out(" %4d\n", h.arc.angle_count)) return false;
      // The bound is inclusive: angle_count + 1 values are written, so a count of 4 is followed by
      // 5 angles and the array must hold that many.
      for (int i = 0; i <= h.arc.angle_count && h.arc.angles; ++i)
        if (!out(" %s\n", real(h.arc.angles[i]).c_str())) return false;
      return true;
    case kSurfBezierGrid:
      if (!out(" %4d %4d\n", h.bezier.n, h.bezier.m)) return false;
      for (int i = 0; i < h.bezier.n * h.bezier.m; ++i)
        if (!coords(h.bezier.points[i])) return false;
      return true;
    case kSurfSpline: {
      const double *uk = nullptr, *vk = nullptr;
      int ud = 0, nu = 0, vd = 0, nv = 0;
      // The knot pointers and sizes are filled only when a surface exists. Without one the zeros
      // remain, the header becomes 1 1 0 0, and only the interval line follows it.
      if (h.spline.surface) spline_surface_info(h.spline.surface, &uk, &ud, &nu, &vk, &vd, &nv);
      if (!out(" %4d %4d %4d %4d\n", ud + 1, vd + 1, nu, nv)) return false;
      if (!out(" %.17lg %.17lg %.17lg %.17lg  Umin Umax Vmin Vmax\n", h.spline.u_interval[0], h.spline.u_interval[1],
               h.spline.v_interval[0], h.spline.v_interval[1]))
        return false;
      if (!h.spline.surface) return true;
      // A knot vector has degree + 1 + number of control points entries. For ud = 3 and nu = 5 the
      // header shows 4 and 5, and 9 knots follow.
      for (int i = 0; i < ud + 1 + nu; ++i)
        if (!out("%.17lg\n", uk[i])) return false;
      for (int i = 0; i < vd + 1 + nv; ++i)
        if (!out("%.17lg\n", vk[i])) return false;
      // All weights come first and then all points, both with the v index running fastest. The two
      // loops must keep the same order for a weight to match its point.
      for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
          double w = 1.0;
          spline_surface_weight(h.spline.surface, &w, i, j);
          if (!out("%.17lg\n", w)) return false;
        }
      for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
          double p[3] = {};
          spline_surface_point(h.spline.surface, p, i, j);
          if (!coords(p)) return false;
        }
      return true;
    }
    default:
      return true;
  }
}

// Writes the common line, the kind's own part, the display counts with trim starts and display
// points, and last the curves lying on the surface. Those curves are full entity records made by
// WriteEntity, which makes the two functions mutually recursive.
bool write_surface(Obj3D* e) {
  const SurfaceData* s = SurfaceOf(e);
  if (!out(" %s %s %4d %s %8d\n", real(s->u_range).c_str(), real(s->v_range).c_str(), s->kind, real(s->offset).c_str(),
           s->orientation))
    return false;
  if (!write_kind(s)) return false;
  const bool trimmed = (e->type & kTypeTrimmed) && s->trim_starts;
  const int e_count = trimmed ? s->trim_count : 0;
  if (!out(" %4d %4d %4d %4d %4d\n", s->vline_count, s->uline_count, s->pts_per_vline, s->pts_per_uline, e_count))
    return false;
  // trim_starts holds one more value than there are trims, hence the inclusive bound: 2 trims give
  // 3 lines.
  if (trimmed)
    for (int i = 0; i <= e_count; ++i)
      if (!out(" %4d\n", s->trim_starts[i])) return false;
  const int total = s->display ? SurfaceDisplayCount(e) : 0;
  for (int i = 0; i < total; ++i)
    if (!coords(s->display[i])) return false;
  // The list keeps no count of its own here, so it is walked once to count and again to write.
  // With no curves even the count line is left out.
  int curves = 0;
  for (EntListNode* n = s->curves; n; n = n->next) ++curves;
  if (!curves) return true;
  if (!out(" %4d\n", curves)) return false;
  for (EntListNode* n = s->curves; n; n = n->next)
    if (!WriteEntity(n->entity)) return false;
  return true;
}

// The accessors are tried in turn and the first that returns data decides the layout. An entity
// that matches none keeps just the header lines from WriteEntity and counts as written.
bool write_data(Obj3D* e) {
  if (PointNode* p = PointOf(e)) return coords(p->point);
  if (CurveRecord* c = CurveOf(e)) {
    if (!out(" %4d %14.5e %4d\n", c->count, c->carried, 0)) return false;
    for (int i = 0; i < c->count; ++i)
      if (!coords(c->points[i])) return false;
    return true;
  }
  // A chain is written in the same layout as a curve, with the points counted beforehand because
  // the count precedes them. This fits WriteEntity, which gives a chain the polyline type.
  if (PointChain* ch = ChainOf(e)) {
    int n = 0;
    for (PointNode* p = ch->head; p; p = p->next) ++n;
    if (!out(" %4d %14.5e %4d\n", n, ch->carried, 0)) return false;
    for (PointNode* p = ch->head; p; p = p->next)
      if (!coords(p->point)) return false;
    return true;
  }
  if (SurfaceOf(e)) return write_surface(e);
  if (ShellData* sh = ShellOf(e)) {
    if (!out("%4d\n", sh->count)) return false;
    for (int i = 0; i < sh->count; ++i)
      if (!out(" %4d\n", sh->flags ? sh->flags[i] : 0)) return false;
    for (int i = 0; i < sh->count; ++i)
      if (!WriteEntity(sh->members[i])) return false;
    return true;
  }
  if (PlaneData* p = PlaneOf(e)) {
    if (!out("%s\n", p->name) || !coords(p->origin) || !coords(p->x_axis) || !coords(p->y_axis)) return false;
    // The detail is written by an entry of the 2D library, outside out(), so its failure has to be
    // recorded by hand for later writes to stop. Without a detail or a registered entry this step
    // is skipped.
    if (p->detail && lib2d().write_detail && !lib2d().write_detail(p->detail)) open_file().write_failed = true;
    return !open_file().write_failed;
  }
  return true;
}

// Texts of the file are kept in the OEM code page.
std::string to_oem(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > 255) s.resize(255);
  // Converted in place with an explicit length; the ANSI form of the call allows source and target
  // to be the same buffer.
  CharToOemBuffA(s.data(), s.data(), static_cast<unsigned long>(s.size()));
  return s;
}

// Sets the section on every call, so the order in which a caller's arguments are evaluated does
// not matter. The fallback is returned if the getter leaves v untouched.
double main_double(const char* key, double fallback) {
  double v = fallback;
  ZprmSetSection("Sys/Main/");
  ZprmGetDouble(key, &v);
  return v;
}
int main_int(const char* key, int fallback) {
  int v = fallback;
  ZprmSetSection("Sys/Main/");
  ZprmGetInt(key, &v);
  return v;
}

bool write_levels() {
  CalcLevelsEntNumber();
  const int max = GetMaxLevel(), working = GetWorkingLevel();
  int n = 0;
  // A level is listed if it has entities, has a comment or is the working one. The same test
  // drives the count and the lines below, which keeps them in agreement: entities on 3, a comment
  // on 7 and working level 1 give n = 3.
  auto kept = [&](int k) {
    const char* c = GetLevelComment(k);
    return GetLevelEntityNumber(k) > 0 || (c && *c) || k == working;
  };
  for (int k = 1; k <= max; ++k) n += kept(k) ? 1 : 0;
  if (!out(":LEVELS\n") || !out("%5d %5d %5d\n", n, working, max)) return false;
  for (int k = 1; k <= max; ++k) {
    if (!kept(k)) continue;
    // Cut to what the reader's line holds, so a long comment cannot spill
    // into the next level's line.
    std::string comment = to_oem(GetLevelComment(k));
    if (comment.size() > static_cast<size_t>(kLevelCommentLength)) comment.resize(kLevelCommentLength);
    if (!out("%5d %5d %s\n", k, GetLevelState(k), comment.c_str())) return false;
  }
  return true;
}

bool write_parameters() {
  const ModelHeader& h = model_header();
  // The 9 must equal the lines that follow: tool, modes, strategy, three matrix rows, stock reals,
  // stock integers and stock mode with box. Adding or removing a line means changing this number
  // too.
  if (!out(":PARAMETERS\n") || !out("9  ; Number of lines in parameters section\n")) return false;
  // The record's texts in the file's code page: made once, only read after.
  static const std::string tool_line = plat::utf8_to_cp1251("%14.5e %14.5e %14.5e %14.5e 0 0 0 ; Instr:D,R,Припуск,L\n");
  if (!out(tool_line.c_str(), h.tool[0], h.tool[1], h.tool[2], h.tool[3])) return false;
  if (!out("%4d %4d %4d %4d   ; 5D, 4D, ...\n", h.modes[0], h.modes[1], h.modes[2], h.modes[3])) return false;
  // The fourth column is a constant zero; strategy[3] is not saved.
  if (!out("%14.5e %14.5e %14.5e %14.5e %14.5e %14.5e %14.5e\n", h.strategy[0], h.strategy[1], h.strategy[2], 0.0,
           h.strategy[4], h.strategy[5], h.strategy[6]))
    return false;
  if (!out("%14.5e %14.5e %14.5e  ; ISO view matrix\n", h.iso[0][0], h.iso[0][1], h.iso[0][2])) return false;
  for (int r = 1; r < 3; ++r)
    if (!out("%14.5e %14.5e %14.5e\n", h.iso[r][0], h.iso[r][1], h.iso[r][2])) return false;
  const double* s = h.stock_reals;
  if (!out("%14.5e %14.5e %14.5e %14.5e %14.5e %14.5e\n", s[0], s[1], s[2], s[3], s[4], s[5])) return false;
  const int* k = h.stock_ints;
  if (!out("%2d %2d %2d %2d %2d %2d %2d %2d\n", k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7])) return false;
  const double* b = h.stock_box;
  return out("%2d %14.5e %14.5e %14.5e %14.5e %14.5e %14.5e\n", h.stock_mode, b[0], b[1], b[2], b[3], b[4], b[5]);
}

}  // namespace

// The file a read or a save of the session works on.
OpenFile& open_file() { return session().state<OpenFile>(); }

// Starts or ends work on a file: clears the failure flag and the line buffer and passes the file
// on to SetModelFile. Null detaches. The file is not closed here; that stays with the caller.
void attach(FILE* f) {
  OpenFile& o = open_file();
  o.file = f;
  o.write_failed = false;
  o.line[0] = 0;
  SetModelFile(f);
}

}  // namespace zor::model::file

using namespace zor::model;
using namespace zor::model::file;

extern "C" {

// The fixed comments of the header lines are the program's own texts, in
// its ANSI code page (Windows-1251); the reader skips them.
int WriteModel3D() {
  const ModelHeader& h = model_header();
  ZprmSetSection("Sys/Main/");
  if (!out("%s\n", to_oem(model_title()).c_str()) || !out(":HEADER\n")) return 0;
  if (!out("%4d 1 Current view & work view\n", h.view)) return 0;
  for (const auto& w : h.windows)
    if (!out("%14.5e %14.5e %14.5e %14.5e\n", w[0], w[1], w[2], w[3])) return 0;
  // The record's texts in the file's code page: made once, only read after.
  static const std::string depth_line =
      plat::utf8_to_cp1251("%14.5e %14.5e %14.5e текущие масштаб, глубина, допуск\n");
  if (!out(depth_line.c_str(), h.scale, main_double("Depth", 0.0), tolerance())) return 0;
  static const std::string density_line =
      plat::utf8_to_cp1251("%4d %4d %4d %4d %4d число U,V-линий, точек сплайна, точек U,V\n");
  if (!out(density_line.c_str(), main_int("NU_Lines", 5), main_int("NV_Lines", 5), main_int("nPoints", 16),
           main_int("NU_Points", 16), main_int("NV_Points", 16)))
    return 0;
  if (!out("%4d %4d %4d %4d %4d Colors\n", GetCategoryColorSetting(kCatSurface), GetCategoryColorSetting(kCatSpline),
           GetCategoryColorSetting(kCatPolyline), GetCategoryColorSetting(kCatLine),
           GetCategoryColorSetting(kCatPoint)))
    return 0;
  static const std::string plane_line = plat::utf8_to_cp1251("%4d %4d %4d  ; Баз. плоск.,\n");
  if (!out(plane_line.c_str(), h.base_plane, 0, 0)) return 0;
  if (!write_levels()) return 0;
  // The store carries the "Sys/Main/" settings.
  WriteMainParams();
  // The table goes straight to the FILE, past out(), so a failure is put into write_failed by
  // hand.
  if (!out(":PARAMTABLE\n") || !ZPRM_WriteTable(open_file().file)) {
    open_file().write_failed = true;
    return 0;
  }
  return write_parameters() ? 1 : 0;
}

// Writes one record to the attached file: marker, type, attributes and extents, then the data from
// write_data. Returns 1 on success and also for null, which writes nothing; 0 means a write
// failed.
int WriteEntity(Obj3D* e) {
  if (!e) return 1;
  // Only the number in the file changes: the chain bit is replaced by the polyline bit, other bits
  // stay, and the entity itself is not touched.
  const uint32_t type = (e->type & kTypeChain) ? ((e->type & ~kTypeChain) | kTypePolyline) : e->type;
  std::string name = type_name(e->type);
  if (e->type & kTypeOnSurface) name += " ON SURFACE";
  if (e->type & kTypeTrimmed) name += " TRIMMED";
  if (!out(":ENTITY\n") || !out("%4d %4d %30s\n", static_cast<int>(type), e->level, name.c_str())) return 0;
  if (!out("%4d %4d %4d visibility color style\n", (e->state & kStateVisible) ? 1 : 0, e->colour, e->style)) return 0;
  // Extents are interleaved by axis: minimum and maximum of the first, then the second, then the
  // third.
  if (!out("%14.5e %14.5e %14.5e %14.5e %14.5e %14.5e dim\n", e->ext_min[0], e->ext_max[0], e->ext_min[1],
           e->ext_max[1], e->ext_min[2], e->ext_max[2]))
    return 0;
  return write_data(e) ? 1 : 0;
}

}  // extern "C"

namespace {

int write_visitor(Obj3D* e, void*, int, int) {
  // Curves on surfaces are written inside their surface's record, so a record here would duplicate
  // them. The 1 matches a successful WriteEntity, so a skipped entity is not taken for a failure.
  if (e->type & (kTypeOnSurface | kTypeHasTwin)) return 1;
  return WriteEntity(e);
}

// Writes through the platform's file replacement: the target changes only
// when every line was written and the file closed cleanly.
// 1 done, 0 write failure, -1 the file could not be made.
int save_through_temp(const std::filesystem::path& target) {
  plat::FileReplacement file(target);
  if (!file.is_open()) return -1;
  attach(file.file());
  int ok = WriteModel3D();
  if (ok) ok = ForEachEntity(write_visitor, nullptr, 0);
  // Records of kinds this program does not know, byte for byte as they
  // were read (a NUL inside one is kept too).
  for (const std::string& record : read_losses().kept)
    if (ok) ok = std::fwrite(record.data(), 1, record.size(), file.file()) == record.size() ? 1 : 0;
  // The flag must be read before attach(nullptr), which clears it. Detaching before the commit
  // also leaves no pointer in the session to a file that is being finished.
  ok = ok && !open_file().write_failed;
  attach(nullptr);
  return ok && file.commit() ? 1 : 0;
}

}  // namespace

extern "C" {

// Returns 1 only for a completed save. A null or empty path returns 0 with no message, while a
// file that could not be made and a failed write each report their own error.
int SaveModel3D(const char* path) {
  if (!path || !*path) return 0;
  const std::filesystem::path target = plat::resolve_path(path);
  status_message(kMsgReading);
  const int result = save_through_temp(target);
  if (result < 0) zor_error_message(kMsgOpenFailed, path);
  if (result == 0) zor_error_message(kMsgWriteFailed);
  status_message(0);
  return result == 1 ? 1 : 0;
}

// Writes the header sections and just the listed entities to a file the caller opened and still
// has to close. Unlike a full save it goes directly to that file and adds no kept unknown records.
int WriteEntityList(FILE* file, EntListNode* list) {
  if (!file) return 0;
  attach(file);
  int ok = WriteModel3D();
  for (EntListNode* n = list; ok && n; n = n->next) {
    Obj3D* e = n->entity;
    if (!e || (e->type & kTypeOnSurface)) continue;
    if (e->type & kTypeHasTwin) {
      // The twin stays in its plane's detail: the record is written from a
      // copy that has none.
      Obj3D* copy = Obj3D_CopyWithAttributes(e);
      if (!copy) {
        ok = 0;
        break;
      }
      // The bit is cleared on the copy alone, so the entity in the model keeps its twin. The copy
      // is deleted after writing whether or not that succeeded.
      copy->type &= ~kTypeHasTwin;
      copy->level = e->level;
      ok = WriteEntity(copy);
      Obj3D_Delete(copy);
    } else {
      ok = WriteEntity(e);
    }
  }
  ok = ok && !open_file().write_failed;
  attach(nullptr);
  return ok ? 1 : 0;
}

}  // extern "C"
