// Interpreting program lines into drawn runs, and undoing one line again.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "program_runs.h"
#include "base/messages.h"
#include "toolpath/program_lines.h"

namespace zor::toolpath {
namespace {

// Strips the flag bits such as kFeedChange, so that kinds can be compared and switched on.
int kind_of(const ProgramLine& line) { return line.kind & kKindMask; }

double axis_length(const AptProgram& p) {
  return p.kindOfProgram == ProgramKind::Nc ? p.nc.normLen : p.nc.aptNormLen;
}

// A first run when none exists, from the pending FROM point when there is one.
void make_first_run(AptProgram& p, ProgramLine& line, double feed) {
  add_run(p, &line, feed, 0.0);
  // A SYNCTR leaves the FROM point pending, and the next feed change picks it up.
  if (p.fromPending && kind_of(line) != kKindSynctr) {
    p.run->entity.points.push_back(p.from);
    p.fromPending = false;
  }
}

// A feed change or SYNCTR starts a new run from the remembered point.
void start_feed_run(AptProgram& p, ProgramLine& line) {
  bool synctr = kind_of(line) == kKindSynctr;
  if (p.run == nullptr) {
    if (synctr) {
      // The slot being left is stored in the line itself, which is where undo_feed_run finds it.
      line.y = p.slot;
      p.slot = static_cast<int>(line.x);
    }
    make_first_run(p, line, synctr ? -1.0 : line.feed);
    return;
  }
  std::optional<Point3> remembered = last_drawn_point(p);
  if (synctr) {
    line.y = p.slot;
    int named = static_cast<int>(line.x);
    Point3 here = remembered.value_or(Point3{});
    // The first SYNCTR sets both slots to the present point. Later ones save the present point in
    // the slot being left and go on from the named one: leaving slot 0 at A for slot 1 stores A
    // and resumes at the point of slot 1.
    if (p.slot < 0) {
      p.slots[0] = p.slots[1] = here;
    } else {
      p.slots[p.slot] = here;
      remembered = p.slots[named];
    }
    p.slot = named;
  }
  // Feed and time are read before close_run, after which p.run is a different run.
  double feed = synctr ? p.run->feed : line.feed;
  double time = p.run->time;
  close_run(p);
  PathRun* run = p.run;
  run->firstLine = &line;
  run->feed = feed;
  run->entity.colour = FeedColour(feed);
  run->time = time;
  // A pending FROM point takes precedence over the remembered point as the start of the run.
  if (p.fromPending && !synctr) {
    run->entity.points.push_back(p.from);
    p.fromPending = false;
  } else if (remembered) {
    run->entity.points.push_back(*remembered);
  }
}

// Run times are cumulative: each counts from the start of the program to the end of that run, so a
// new total builds on the run before.
double previous_time(const PathRun& run) { return run.prev != nullptr ? run.prev->time : 0.0; }

// The current run as a growing chain (after an arc that ended the program,
// a new run continues from the arc's end).
void ensure_chain(AptProgram& p, ProgramLine& line) {
  if (p.run == nullptr) {
    make_first_run(p, line, -1.0);
    return;
  }
  // Only a chain takes further points.
  if (p.run->entity.form == EntityForm::Chain) return;
  std::optional<Point3> end = last_drawn_point(p);
  close_run(p);
  p.run->firstLine = &line;
  if (end) p.run->entity.points.push_back(*end);
}

// Adds the point to the current chain and the time of the move to it: 100 units with feed -1,
// which counts as 5000, add 0.02.
void interpret_goto(AptProgram& p, ProgramLine& line) {
  ensure_chain(p, line);
  PathRun* run = p.run;
  Point3 point = DrawnPoint(p, line);
  auto& pts = run->entity.points;
  if (!pts.empty()) {
    const Point3& q = pts.back();
    run->time += std::hypot(point.x - q.x, point.y - q.y, point.z - q.z) / EffectiveFeed(run->feed);
  } else {
    run->time = previous_time(*run);
  }
  pts.push_back(point);
  // A count of 6 means the line carries a tool axis; its mark runs from the point along i, j, k
  // for axis_length.
  if (line.count == 6.0) {
    double s = p.kindOfProgram == ProgramKind::Nc ? p.nc.scale : 1.0;
    double i = line.i * s, j = line.j * s, k = line.k * s;
    double n = std::sqrt(i * i + j * j + k * k);
    // A zero axis still gets its (empty) mark so that undoing stays in step.
    double f = n > 0.0 ? axis_length(p) / n : 0.0;
    run->axisMarks.push_back({point, {point.x + i * f, point.y + j * f, point.z + k * f}});
  }
  // A full run is closed and the next one starts with the same point, so the drawn path has no
  // gap. The flag tells undo_goto that this first point is a repeat.
  if (pts.size() >= static_cast<size_t>(kRunPointLimit)) {
    close_run(p);
    p.run->firstLine = &line;
    p.run->flags |= kRunContinues;
    p.run->entity.points.push_back(point);
  }
}

// An arc gets a run of its own between two chains. It starts at the last point of the current run,
// or at zero when that run is empty.
void interpret_arc(AptProgram& p, ProgramLine& line) {
  if (p.run == nullptr) make_first_run(p, line, -1.0);
  const auto& pts = p.run->entity.points;
  Point3 start = pts.empty() ? Point3{} : pts.back();
  double feed = p.run->feed;
  close_run(p);
  PathRun* arc = p.run;
  arc->firstLine = &line;
  ArcResult r = ArcSweep(p, line, start, &arc->entity);
  arc->entity.colour = FeedColour(feed);
  arc->time = r.length / EffectiveFeed(feed) + previous_time(*arc);
  // The chain after the arc is opened at once only when more lines follow; otherwise ensure_chain
  // opens it when needed. Its firstLine is the arc's line, by which undo_arc knows it.
  if (line.next != nullptr) {
    Point3 end = arc->entity.points.back();
    add_run(p, &line, feed, arc->time);
    p.run->entity.points.push_back(end);
  }
}

// The body starts in a run whose firstLine is the PROCEDURE line, since interpret_return searches
// for exactly that.
void start_procedure_run(AptProgram& p, ProgramLine& line) {
  if (p.run == nullptr) {
    make_first_run(p, line, -1.0);
    return;
  }
  std::optional<Point3> here = last_drawn_point(p);
  close_run(p);
  p.run->firstLine = &line;
  if (here) p.run->entity.points.push_back(*here);
}

// The search includes the given line itself and takes the nearest PROCEDURE at or before it.
ProgramLine* procedure_before(ProgramLine* line) {
  for (ProgramLine* l = line; l != nullptr; l = l->prev)
    if (kind_of(*l) == kKindProcedure) return l;
  return nullptr;
}

ProgramLine* return_after(ProgramLine* procedure) {
  for (ProgramLine* l = procedure; l != nullptr; l = l->next)
    if (kind_of(*l) == kKindReturn) return l;
  return nullptr;
}

// The body of a procedure is not kept drawn at its definition: the runs
// from its PROCEDURE line on go, the drawing before it stays.
void interpret_return(AptProgram& p, ProgramLine& line) {
  ProgramLine* procedure = procedure_before(&line);
  if (procedure == nullptr) return;
  PathRun* from = nullptr;
  for (PathRun* run = p.run; run != nullptr; run = run->prev)
    if (run->firstLine == procedure) {
      from = run;
      break;
    }
  if (from == nullptr) return;
  // Null when the procedure began the drawing. delete_run moves p.run back one run each time, so
  // the loop ends here in either case.
  PathRun* before = from->prev;
  while (p.run != before) delete_run(p, p.run);
  reopen_run(p, before);
}

// Counts one line of a CALL's work; false once the work of the outermost
// CALL exceeds its bound, reported when it first does (every level of the
// calls then ends at once).
bool call_work_left(AptProgram& p) {
  if (++p.callWork <= kMaxCallWork) return true;
  if (p.callWork == kMaxCallWork + 1) zor_error_message(kErrCallWork, static_cast<int>(kMaxCallWork));
  // Held two above the bound: the next count gives bound + 3, which misses the test for bound + 1,
  // so the message appears once and the counter cannot grow further.
  p.callWork = kMaxCallWork + 2;
  return false;
}

// Draws the body by interpreting its lines again, from PROCEDURE up to but not including RETURN,
// which would delete the runs just drawn. Returns 0 for an unknown procedure, at the depth limit,
// when the work runs out or when a line fails.
int interpret_call(AptProgram& p, ProgramLine& line) {
  ProgramLine* procedure = FindProcedure(p, line.x);
  if (procedure == nullptr || p.callDepth >= kMaxCallDepth) {
    p.current = &line;
    return 0;
  }
  // Only the outermost CALL clears the counter, so nested calls share one bound.
  if (p.callDepth == 0) p.callWork = 0;
  ++p.callDepth;
  int result = 1;
  for (ProgramLine* l = procedure; l != nullptr && kind_of(*l) != kKindReturn; l = l->next) {
    p.current = l;
    if (!call_work_left(p) || InterpretLine(p) == 0) {
      result = 0;
      break;
    }
  }
  --p.callDepth;
  // The loop moved p.current into the body; the caller needs it back on the CALL line.
  p.current = &line;
  return result;
}

int interpret(AptProgram& p, ProgramLine& line) {
  int k = kind_of(line);
  // The new run must exist before the motion is handled, so that the point or arc is drawn with
  // the new feed.
  if ((line.kind & kFeedChange) != 0 || k == kKindSynctr) start_feed_run(p, line);
  switch (k) {
    case kKindProcedure: start_procedure_run(p, line); break;
    case kKindReturn: interpret_return(p, line); break;
    case kKindCall: return interpret_call(p, line);
    case kKindFrom:
      // FROM draws nothing by itself; the point waits until a run can start with it.
      p.from = DrawnPoint(p, line);
      p.fromPending = true;
      p.fromLine = &line;
      break;
    case kKindGoto: interpret_goto(p, line); break;
    case kKindArc: interpret_arc(p, line); break;
    case kKindOrigin: {
      double s = p.kindOfProgram == ProgramKind::Nc ? p.nc.scale : 1.0;
      p.origin = {line.x * s, line.y * s, line.z * s};
      break;
    }
    default: break;
  }
  return 1;
}

// --- undo ------------------------------------------------------------------

void undo_goto(AptProgram& p, ProgramLine& line) {
  PathRun* run = p.run;
  if (run == nullptr) return;
  // The run holds nothing but the repeated point of a split, so it is dropped. The point to undo
  // is the last one of the full run before it.
  if ((run->flags & kRunContinues) != 0 && run->entity.points.size() <= 1) {
    PathRun* before = run->prev;
    delete_run(p, run);
    reopen_run(p, before);
    run = before;
  }
  if (line.count == 6.0) {
    if (run->axisMarks.empty())
      zor_error_message(610);
    else
      run->axisMarks.pop_back();
  }
  if (!run->entity.points.empty()) run->entity.points.pop_back();
  // Recomputed from the points that remain, not by subtracting the removed move.
  run->time = previous_time(*run) + run_length(*run) / EffectiveFeed(run->feed);
}

void undo_arc(AptProgram& p, ProgramLine& line) {
  // The run after the arc (when the arc was not the last line), then the arc.
  if (p.run != nullptr && p.run->entity.form != EntityForm::Curve && p.run->firstLine == &line)
    delete_run(p, p.run);
  if (p.run != nullptr && p.run->entity.form == EntityForm::Curve) delete_run(p, p.run);
  // interpret_arc had closed the run before the arc; as a chain again it can take points.
  reopen_run(p, p.run);
}

ProgramLine* from_line_before(ProgramLine* line) {
  for (ProgramLine* l = line->prev; l != nullptr; l = l->prev)
    if (kind_of(*l) == kKindFrom) return l;
  return nullptr;
}

void undo_feed_run(AptProgram& p, ProgramLine& line) {
  bool synctr = kind_of(line) == kKindSynctr;
  PathRun* run = p.run;
  if (run == nullptr) return;
  if (run->prev == nullptr) {
    if (synctr) p.slot = static_cast<int>(line.y);
    // The first run may have used up the FROM point, so the nearest FROM line before this one
    // makes it pending again.
    if (ProgramLine* from = from_line_before(&line)) {
      p.from = DrawnPoint(p, *from);
      p.fromPending = true;
      p.fromLine = from;
    }
    delete_run(p, run);
    return;
  }
  if (synctr) {
    int slot = static_cast<int>(line.y);
    // A slot of -1 means this was the first SYNCTR, with no earlier slot to restore.
    if (slot >= 0 && slot <= 1 && !run->prev->entity.points.empty())
      p.slots[slot] = run->prev->entity.points.back();
    p.slot = slot;
  }
  PathRun* before = run->prev;
  delete_run(p, run);
  reopen_run(p, before);
}

// Works in the reverse order of interpret: first the motion, then the run that the feed change or
// SYNCTR had started.
int undo(AptProgram& p, ProgramLine& line) {
  int k = kind_of(line);
  switch (k) {
    case kKindProcedure:
      if (p.run != nullptr) {
        PathRun* before = p.run->prev;
        delete_run(p, p.run);
        reopen_run(p, before);
      }
      break;
    case kKindReturn: {
      ProgramLine* procedure = procedure_before(&line);
      if (procedure == nullptr) return 1;
      // RETURN had removed the drawing of the body, so undoing it draws the lines from PROCEDURE
      // on again.
      for (ProgramLine* l = procedure; l != &line; l = l->next) {
        p.current = l;
        if (interpret(p, *l) == 0) break;
      }
      p.current = &line;
      break;
    }
    case kKindCall: {
      ProgramLine* procedure = FindProcedure(p, line.x);
      ProgramLine* end = procedure != nullptr ? return_after(procedure) : nullptr;
      ProgramLine* last = end != nullptr ? end->prev : p.last;
      if (procedure == nullptr) return 1;
      // A body that calls itself was cut off at the depth limit when drawn.
      if (p.callDepth >= kMaxCallDepth) return 0;
      if (p.callDepth == 0) p.callWork = 0;
      ++p.callDepth;
      int result = 1;
      // The body is undone backwards, from the line before RETURN to the PROCEDURE line, or from
      // the program's last line when there is no RETURN.
      for (ProgramLine* l = last; l != nullptr; l = l->prev) {
        p.current = l;
        if (!call_work_left(p)) {
          result = 0;
          break;
        }
        // Unlike in interpret_call, a failure is only remembered; the earlier lines of the body
        // are still undone.
        if (undo(p, *l) == 0) result = 0;
        if (l == procedure) break;
      }
      --p.callDepth;
      p.current = &line;
      return result;
    }
    case kKindGoto: undo_goto(p, line); break;
    case kKindArc: undo_arc(p, line); break;
    case kKindOrigin: p.origin = {}; break;
    default: break;
  }
  if ((line.kind & kFeedChange) != 0 || k == kKindSynctr) undo_feed_run(p, line);
  return 1;
}

}  // namespace

// The feed to divide by when computing times: -1, the mark for no feed, counts as 5000, and 0
// becomes 0.1 so that the division is defined.
double EffectiveFeed(double feed) {
  if (feed == -1.0) return 5000.0;
  if (feed == 0.0) return 0.1;
  return feed;
}

// The colour is 2 plus the feed's whole multiple of the largest power below it: 250 gives 250 /
// 100 = 2 and colour 4, and 0.025 gives 2.5, cut to 2, and also colour 4. The comparisons are
// strict, so 100 is divided by 10 and gives 12.
int FeedColour(double feed) {
  if (feed == -1.0) return 14;
  if (feed == 0.0) return 3;
  static constexpr double kPowers[] = {1e7, 1e6, 1e5, 1e4, 1000.0, 100.0, 10.0};
  // A feed beyond the range of the integers (or infinite) is drawn as the
  // largest one the colours are counted to.
  constexpr double kLargestFeed = 9e18;
  for (double power : kPowers)
    if (feed > power) {
      const long long quotient = static_cast<long long>(std::min(std::trunc(feed), kLargestFeed)) /
                                 static_cast<long long>(power);
      // The quotient is limited to two below the largest int, so that adding 2 cannot overflow.
      return 2 + static_cast<int>(std::min<long long>(quotient, std::numeric_limits<int>::max() - 2));
    }
  if (feed > 1.0) return 2 + static_cast<int>(feed);
  static constexpr double kSmall[][2] = {{0.1, 10.0}, {0.01, 100.0}, {0.001, 1000.0}, {0.0001, 10000.0}};
  for (const auto& s : kSmall)
    if (feed > s[0]) return 2 + static_cast<int>(feed * s[1]);
  if (feed > 0.00001) return 2 + static_cast<int>(feed * 99999.99999999999);
  return 1;
}

// NC points are scaled and, for a lathe, turned into the drawing plane: x 10 and z 5 at scale 1
// become (5, 10), or (5, -10) when coor is set. The origin is added last; interpret has scaled it
// already.
Point3 DrawnPoint(const AptProgram& p, const ProgramLine& line) {
  Point3 q{line.x, line.y, line.z};
  if (p.kindOfProgram == ProgramKind::Nc) {
    double s = p.nc.scale;
    q = {q.x * s, q.y * s, q.z * s};
    if (p.nc.lathe()) q = {q.z, p.nc.coor ? -q.x : q.x, 0.0};
  }
  return {q.x + p.origin.x, q.y + p.origin.y, q.z + p.origin.z};
}

// An empty or refused line counts as success. Running out of memory ends here as message 201 and a
// result of 0.
int InterpretLine(AptProgram& p) {
  ProgramLine* line = p.current;
  if (line == nullptr || line->kind == kKindNone || line->kind == kKindRefused) return 1;
  try {
    return interpret(p, *line);
  } catch (const std::bad_alloc&) {
    zor_error_message(201);
    return 0;
  }
}

int UndoLine(AptProgram& p) {
  ProgramLine* line = p.current;
  if (line == nullptr || line->kind == kKindNone || line->kind == kKindRefused) return 1;
  try {
    return undo(p, *line);
  } catch (const std::bad_alloc&) {
    zor_error_message(201);
    return 0;
  }
}

// Interprets the lines before stop and leaves stop as the current line; a null stop means the
// whole program. It adds to what is already drawn, and it ends at the first line that fails.
int InterpretUpTo(AptProgram& p, ProgramLine* stop) {
  for (ProgramLine* line = p.first; line != nullptr && line != stop; line = line->next) {
    p.current = line;
    if (InterpretLine(p) == 0) return 0;
  }
  p.current = stop;
  return 1;
}

}  // namespace zor::toolpath
