/*
 * Keeps the linked list of drawn runs that interpreting extends and undoing shortens. p.firstRun
 * is its head and p.run the run being drawn; add_run makes the new run current, and delete_run
 * steps back to the one before. close_run and reopen_run are a pair, turning a chain into a
 * polyline and back. The list owns its runs.
 */
#include "program_runs.h"

#include <cmath>

namespace zor::toolpath {

void free_runs(AptProgram& p) {
  for (PathRun* run = p.firstRun; run != nullptr;) {
    PathRun* next = run->next;
    delete run;
    run = next;
  }
  p.firstRun = p.run = nullptr;
}

void forget_line_in_runs(AptProgram& p, const ProgramLine* line) {
  for (PathRun* run = p.firstRun; run != nullptr; run = run->next)
    if (run->firstLine == line) run->firstLine = nullptr;
}

PathRun* add_run(AptProgram& p, ProgramLine* first_line, double feed, double time) {
  auto* run = new PathRun;
  run->firstLine = first_line;
  run->feed = feed;
  run->time = time;
  run->visible = p.show ? 1 : 0;
  run->entity.form = EntityForm::Chain;
  run->entity.colour = FeedColour(feed);
  // Applies only to the first run of an export that starts at or after the export line.
  if (p.firstRun == nullptr && p.exporting && first_line != nullptr && first_line->lineNumber >= p.exportLine)
    run->startIndex = 0;
  run->prev = p.run;
  if (p.run != nullptr) {
    run->next = p.run->next;
    p.run->next = run;
  }
  if (p.firstRun == nullptr) p.firstRun = run;
  p.run = run;
  return run;
}

// Needs a current run. Curves keep their form, and the fresh run inherits feed and time but has no
// first line yet.
void close_run(AptProgram& p) {
  PathRun* run = p.run;
  if (run->entity.form == EntityForm::Chain) run->entity.form = EntityForm::Polyline;
  PathRun* fresh = add_run(p, nullptr, run->feed, run->time);
  fresh->startIndex = -1;
}

void delete_run(AptProgram& p, PathRun* run) {
  if (run->prev != nullptr) run->prev->next = run->next;
  if (run->next != nullptr) run->next->prev = run->prev;
  if (p.firstRun == run) p.firstRun = run->next;
  if (p.run == run) p.run = run->prev;
  delete run;
}

void reopen_run(AptProgram& p, PathRun* run) {
  p.run = run;
  if (run != nullptr && run->entity.form == EntityForm::Polyline) run->entity.form = EntityForm::Chain;
}

// Steps back over runs without points, such as one just opened by close_run.
std::optional<Point3> last_drawn_point(const AptProgram& p) {
  for (const PathRun* run = p.run; run != nullptr; run = run->prev)
    if (!run->entity.points.empty()) return run->entity.points.back();
  return std::nullopt;
}

double run_length(const PathRun& run) {
  double length = 0.0;
  const auto& pts = run.entity.points;
  for (size_t n = 1; n < pts.size(); ++n)
    length += std::hypot(pts[n].x - pts[n - 1].x, pts[n].y - pts[n - 1].y, pts[n].z - pts[n - 1].z);
  return length;
}

}  // namespace zor::toolpath
