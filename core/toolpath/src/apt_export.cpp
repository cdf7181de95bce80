// The drawn toolpath as model entities or as an APT program.
#include "toolpath/apt_export.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/entity_data.h"
#include "model/obj3d.h"
#include "base/messages.h"
#include "toolpath/nc_program_writer.h"
#include "toolpath/toolpath_files.h"

namespace zor::toolpath {
namespace {

// Replays the selected lines through the interpreter and passes the resulting runs either to the
// model as polylines and splines or to a file as APT statements. ExportSelection interprets up to
// the selection, marks the last point reached as the start index, and only then interprets the
// selected lines. Both writers take a run together with the runs that continue it, clear the start
// index of what they wrote, and return the run after the group, so the callers loop until null.
constexpr double kFeedTolerance = 1.0 / (1 << 23);

bool continues(const PathRun* run) { return run != nullptr && (run->flags & kRunContinues) != 0; }

bool same_point(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A run begins with the end of the move before it (the previous run's last
// point), and an export from inside a run with the end of the move before
// the selection: neither is written. The program's first run keeps its
// first point, the tool's start.
size_t first_index(const PathRun& run) {
  // A run without a mark has -1 here and counts from 0. With start index 4 the first point written
  // is number 5.
  size_t start = static_cast<size_t>(std::max(run.startIndex, 0));
  const auto& pts = run.entity.points;
  bool shared = run.prev != nullptr && !run.prev->entity.points.empty() && !pts.empty() &&
                same_point(pts.front(), run.prev->entity.points.back());
  return start > 0 || shared ? start + 1 : start;
}

void write_arc(const AptProgram& p, std::FILE* file, const PathRun& run) {
  const Point3& end = run.entity.points.back();
  const ProgramLine* line = run.firstLine;
  // The line holds the centre as programmed, so the NC scale is applied here. The run's last point
  // is the arc's end.
  double s = p.kindOfProgram == ProgramKind::Nc ? p.nc.scale : 1.0;
  Point3 c{line->i * s, line->j * s, line->k * s};
  switch (line->plane) {
    case kPlaneZX:
      // In ZX the direction sign is reversed and the centre goes out as z, x. The ARCSLP reader
      // does the same in the other direction: it turns CLW in ZX into -1 and takes the first
      // centre value as k.
      std::fprintf(file, "ARCSLP/ZX,%s,%.04f,%.04f,%.04f,%.04f,%.04f,%.04f\n", line->direction == -1 ? "CLW" : "CCLW",
                   end.x, end.y, end.z, c.z, c.x, std::hypot(end.z - c.z, end.x - c.x));
      break;
    case kPlaneYZ:
      std::fprintf(file, "ARCSLP/YZ,%s,%.04f,%.04f,%.04f,%.04f,%.04f,%.04f\n", line->direction == 1 ? "CLW" : "CCLW",
                   end.x, end.y, end.z, c.y, c.z, std::hypot(end.y - c.y, end.z - c.z));
      break;
    default:
      std::fprintf(file, "ARCSLP/XY,%s,%.04f,%.04f,%.04f,%.04f,%.04f,%.04f\n", line->direction == 1 ? "CLW" : "CCLW",
                   end.x, end.y, end.z, c.x, c.y, std::hypot(end.x - c.x, end.y - c.y));
      break;
  }
}

// The export starts at the earliest run, going back from the current one,
// that carries a start index.
PathRun* first_exported_run(const AptProgram& p) {
  PathRun* found = nullptr;
  // The walk goes on after a hit, because an earlier run with a mark must replace the one already
  // found.
  for (PathRun* run = p.run; run != nullptr; run = run->prev)
    if (run->startIndex != -1) found = run;
  return found;
}

PathRun* export_group_to_model(PathRun* run) {
  std::vector<double> xyz;
  // The group's first run decides between spline and polyline for all of it.
  bool curve = run->entity.form == EntityForm::Curve;
  do {
    const auto& pts = run->entity.points;
    // Unlike in the file, the marked point itself is taken, since the entity needs the start of
    // its first segment.
    for (size_t n = run->startIndex < 0 ? 0 : static_cast<size_t>(run->startIndex); n < pts.size(); ++n) {
      xyz.push_back(pts[n].x);
      xyz.push_back(pts[n].y);
      xyz.push_back(pts[n].z);
    }
    run->startIndex = -1;
    run = run->next;
  } while (continues(run));
  int count = static_cast<int>(xyz.size() / 3);
  if (count >= 2) {
    if (Obj3D* entity = Obj3D_PolylineFromPoints(xyz.data(), count)) {
      if (curve) Obj3D_SetType(entity, kTypeSpline);
      Obj3D_Commit(entity);
    }
  }
  return run;
}

int write_apt_file(AptProgram& p, PathRun* run, const char* path) {
  bool written = replace_file_with(path, [&p, run](std::FILE* file) mutable {
    // Differs from the rapid value -1, so a first run in rapid still gets its RAPID line.
    double last_feed = -2.0;
    while (run != nullptr) run = WriteAptToolpath(p, file, run, &last_feed);
    // The single prints are not checked; the stream keeps its error mark until it is asked here.
    return std::ferror(file) == 0;
  });
  if (written) return 1;
  zor_error_message(kErrNcWrite);
  return 0;
}

ProgramLine* line_at(const AptProgram& p, int index) {
  // An index past the last line gives null, which ExportSelection takes as an end that is never
  // met.
  ProgramLine* line = p.first;
  for (int n = 0; line != nullptr && n < index; ++n) line = line->next;
  return line;
}

}  // namespace

PathRun* WriteAptToolpath(const AptProgram& p, std::FILE* file, PathRun* run, double* lastFeed) {
  if (file == nullptr || run == nullptr) return nullptr;
  if (run->entity.form == EntityForm::None) return run->next;
  // The feed is written only when it changes, and only for the first run of a group.
  if (std::fabs(run->feed - *lastFeed) > kFeedTolerance) {
    if (run->feed == -1.0)
      std::fputs("RAPID\n", file);
    else
      std::fprintf(file, "FEDRAT/%.04f\n", run->feed);
    *lastFeed = run->feed;
  }
  do {
    const auto& pts = run->entity.points;
    if (run->entity.form == EntityForm::Curve) {
      if (!pts.empty() && run->firstLine != nullptr) write_arc(p, file, *run);
    } else {
      for (size_t n = first_index(*run); n < pts.size(); ++n)
        std::fprintf(file, "GOTO/%.04f,%.04f,%.04f\n", pts[n].x, pts[n].y, pts[n].z);
    }
    run->startIndex = -1;
    run = run->next;
  } while (continues(run));
  return run;
}

int ExportSelection(AptProgram& p, int mode, int startLine, int endLine, const char* path) {
  bool to_file = mode == 2 || mode == -2;
  if (to_file && p.kindOfProgram != ProgramKind::Nc) return 0;
  if (mode < 0) {
    startLine = 0;
    endLine = p.lineCount;
  }
  if (endLine <= startLine) return 0;
  // The drawing follows the selection: up to its start, where the export
  // begins with the end of the move before it, then up to its end.
  ResetDrawing(p);
  ProgramLine* start = line_at(p, startLine);
  // Must come before the mark below is set, since the mark refers to the last point this drawing
  // reached.
  if (InterpretUpTo(p, start) == 0) return 0;
  p.exporting = true;
  p.exportLine = start != nullptr ? start->lineNumber : 0;
  // With five points already in the run the mark is 4, and the file then begins with the sixth,
  // the first one the selection adds.
  if (p.run != nullptr) p.run->startIndex = std::max(0, static_cast<int>(p.run->entity.points.size()) - 1);
  ProgramLine* end = line_at(p, endLine);
  // The end line is not interpreted: a selection from 3 to 7 covers 3, 4, 5 and 6.
  for (ProgramLine* line = start; line != nullptr && line != end; line = line->next) {
    p.current = line;
    if (InterpretLine(p) == 0) break;
  }
  p.current = end;
  PathRun* run = first_exported_run(p);
  int result = run != nullptr ? 1 : 0;
  if (run != nullptr) {
    if (to_file) {
      result = write_apt_file(p, run, path);
    } else {
      while (run != nullptr) run = export_group_to_model(run);
    }
  }
  p.exporting = false;
  return result;
}

}  // namespace zor::toolpath
