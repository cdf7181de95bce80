// The program editor's drawing: the program interpreted up to the caret's
// line, its runs shown as pending entities of the graphic window, the last
// move marked, the status line, and the pick of a drawn move (GoToElement).
#include <algorithm>
#include <cmath>

#include "apt_editor_state.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/entity_settings.h"
#include "model/levels.h"
#include "model/selection.h"
#include "model/views.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/apt_editor.h"
#include "shell/entity_input.h"
#include "shell/progress_bar.h"
#include "shell/redraw_thread.h"

using namespace zor::toolpath;

namespace zor::shell {
namespace {

constexpr int kMsgProgress = 129;
constexpr int kMsgPickMove = 6;
constexpr int kProgressLines = 500;
constexpr int kMarkerColour = 14;
constexpr double kSamePoint = 1.0 / (1 << 23);

// The drawing is the editor's, not the model's: making and deleting its
// entities leaves the model's changed flag as it was.
struct KeepModelChangedFlag {
  int was = GetModelChanged();
  ~KeepModelChangedFlag() {
    if (!was) ClearModelChanged();
  }
};

bool same_points(const std::vector<Point3>& a, const std::vector<Point3>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Point3& p, const Point3& q) {
           return p.x == q.x && p.y == q.y && p.z == q.z;
         });
}

// A run's points as a pending entity: a polyline, or for an arc the
// spline of its control points.
Obj3D* make_entity(const std::vector<Point3>& points, EntityForm form, int colour) {
  std::vector<double> xyz;
  xyz.reserve(points.size() * 3);
  for (const Point3& q : points) xyz.insert(xyz.end(), {q.x, q.y, q.z});
  Obj3D* entity = Obj3D_PolylineFromPoints(xyz.data(), static_cast<int>(points.size()));
  if (!entity) return nullptr;
  if (form == EntityForm::Curve) Obj3D_SetType(entity, kTypeSpline);
  Obj3D_SetColour(entity, colour);
  // Shown on the working level, which is on, like the entities being made.
  entity->level = GetWorkingLevel();
  zor_display_entity(entity);
  return entity;
}

void delete_entity(Obj3D*& entity) {
  if (!entity) return;
  Obj3D_Unlink(entity);
  Obj3D_Delete(entity);
  entity = nullptr;
}

int index_of(const AptProgram& p, const ProgramLine* target) {
  int n = 0;
  for (const ProgramLine* line = p.first; line; line = line->next, ++n)
    if (line == target) return n;
  return -1;
}

std::string text_of_line(const utils::TextBuffer& doc, int line) {
  std::string s = doc.range(doc.line_start(line), doc.line_end(line));
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

}  // namespace

void reread_shown_line() {
  Editor& e = editor();
  AptProgram& p = e.program;
  if (e.shown_line < 0 || !p.current || e.shown_line >= e.doc.line_count()) return;
  UndoLine(p);
  Recognize(p, text_of_line(e.doc, e.shown_line), e.shown_line, 0);
  InterpretLine(p);
}

namespace {

// The runs as entities: those that changed are made again, those that
// went are deleted.
void sync_entities(Editor& e) {
  std::vector<ShownRun> kept;
  std::vector<ShownRun> old = std::move(e.drawn);
  e.drawn.clear();
  for (const PathRun* run = e.program.firstRun; run; run = run->next) {
    const RunEntity& re = run->entity;
    if (!run->visible || re.points.size() < 2) continue;
    auto same = std::find_if(old.begin(), old.end(), [&](const ShownRun& s) {
      return s.run == run && s.entity && s.form == re.form && s.colour == re.colour && same_points(s.points, re.points);
    });
    if (same != old.end()) {
      e.drawn.push_back(*same);
      same->entity = nullptr;
      continue;
    }
    ShownRun s{run, make_entity(re.points, re.form, re.colour), re.points, re.form, re.colour};
    if (s.entity) e.drawn.push_back(std::move(s));
  }
  for (ShownRun& s : old) delete_entity(s.entity);
}

// The last move in colour 14: the last two points of the current run, or
// the arc before it.
void mark_last_move(Editor& e) {
  delete_entity(e.marker);
  const PathRun* run = e.program.run;
  if (!run) return;
  const auto& pts = run->entity.points;
  if (pts.size() >= 2)
    e.marker = make_entity({pts[pts.size() - 2], pts.back()}, EntityForm::Chain, kMarkerColour);
  else if (run->prev && run->prev->entity.form == EntityForm::Curve && run->prev->entity.points.size() >= 2)
    e.marker = make_entity(run->prev->entity.points, EntityForm::Curve, kMarkerColour);
}

// The point a line moves to, with the origin in force at it.
Point3 point_with_origin(const AptProgram& p, const ProgramLine& line, const Point3& origin) {
  Point3 q = DrawnPoint(p, line);
  return {q.x - p.origin.x + origin.x, q.y - p.origin.y + origin.y, q.z - p.origin.z + origin.z};
}

bool near(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint && std::fabs(a.z - b.z) <= kSamePoint;
}

int kind_of(const ProgramLine& line) { return line.kind & kKindMask; }

// The line of the move from a to b at or after the run's first line: the
// start point from the FROM or GOTO line last before it, the offset from
// the ORIGIN line last before it.
const ProgramLine* move_line(const AptProgram& p, const ProgramLine* first, const Point3& a, const Point3& b) {
  if (!first) return nullptr;
  Point3 origin{};
  for (const ProgramLine* l = first->prev; l; l = l->prev)
    if (kind_of(*l) == kKindOrigin) {
      const double s = p.kindOfProgram == ProgramKind::Nc ? p.nc.scale : 1.0;
      origin = {l->x * s, l->y * s, l->z * s};
      break;
    }
  Point3 start{};
  for (const ProgramLine* l = first->prev; l; l = l->prev)
    if (kind_of(*l) == kKindFrom || kind_of(*l) == kKindGoto) {
      start = point_with_origin(p, *l, origin);
      break;
    }
  for (const ProgramLine* l = first; l; l = l->next) {
    const int k = kind_of(*l);
    if (l->kind == kKindNone || l->kind == kKindRefused) continue;
    if (k == kKindOrigin) {
      const double s = p.kindOfProgram == ProgramKind::Nc ? p.nc.scale : 1.0;
      origin = {l->x * s, l->y * s, l->z * s};
    } else if (k == kKindGoto || k == kKindFrom || k == kKindArc) {
      const Point3 end = point_with_origin(p, *l, origin);
      if (k == kKindGoto && near(start, a) && near(end, b)) return l;
      start = end;
    }
  }
  return nullptr;
}

// A picked polyline: the segment that holds the pick, shown as a
// temporary line while the user confirms it.
void go_to_segment(Editor& e, const ShownRun& shown, double t) {
  const auto& pts = shown.points;
  const int n = static_cast<int>(pts.size());
  const int segment = std::clamp(static_cast<int>(std::floor(t * (n - 1))), 0, n - 2);
  const Point3 a = pts[static_cast<size_t>(segment)], b = pts[static_cast<size_t>(segment) + 1];
  const ProgramLine* line = move_line(e.program, shown.run->firstLine, a, b);
  if (!line) return;
  KeepModelChangedFlag keep;
  const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
  Obj3D* temp = Obj3D_CreateLine(pa, pb);
  if (!temp) return;
  Obj3D_SetColour(temp, kMarkerColour);
  zor_display_entity(temp);
  const bool accepted = ConfirmEntity(temp) == 1;
  delete_entity(temp);
  RedrawView();
  if (!accepted) return;
  go_to_line(index_of(e.program, line));
  follow_caret();
}

}  // namespace

bool step_drawing(int target, bool with_progress) {
  Editor& e = editor();
  AptProgram& p = e.program;
  target = std::clamp(target, 0, std::max(0, p.lineCount - 1));
  if (e.shown_line < 0) {
    p.current = p.first;
    if (!p.current) return true;
    InterpretLine(p);
    e.shown_line = 0;
  }
  const int steps = std::abs(target - e.shown_line);
  const bool progress = with_progress && steps > kProgressLines;
  if (progress) InitProgressBar(kMsgProgress);
  bool cancelled = false;
  for (int done = 0; e.shown_line != target; ++done) {
    if (progress && ProgressBar(static_cast<double>(done) / steps)) {
      cancelled = true;
      break;
    }
    if (e.shown_line < target) {
      if (!p.current || !p.current->next) break;
      p.current = p.current->next;
      InterpretLine(p);
      ++e.shown_line;
    } else {
      UndoLine(p);
      if (!p.current || !p.current->prev) break;
      p.current = p.current->prev;
      --e.shown_line;
    }
  }
  if (progress) EndProgressBar();
  return !cancelled;
}

void rewind_drawing() {
  Editor& e = editor();
  ResetDrawing(e.program);
  e.program.current = e.program.first;
  e.shown_line = -1;
}

void interpret_to(int target) {
  rewind_drawing();
  step_drawing(target, true);
  refresh_drawing();
}

void follow_caret(int target) {
  Editor& e = editor();
  if (target < 0) target = e.doc.line_from_position(e.doc.caret());
  if (target != e.shown_line) {
    reread_shown_line();
    step_drawing(target, true);
  }
  refresh_drawing();
  if (e.window) {
    SetForegroundWindow(e.window);
    SetFocus(GetDlgItem(e.window, kAptEditControl));
  }
  if (IsShadingOn()) InvalidateGW();
}

void refresh_drawing() {
  Editor& e = editor();
  KeepModelChangedFlag keep;
  sync_entities(e);
  mark_last_move(e);
  RedrawView();
  update_status();
}

void clear_drawing() {
  Editor& e = editor();
  KeepModelChangedFlag keep;
  for (ShownRun& s : e.drawn) delete_entity(s.entity);
  e.drawn.clear();
  delete_entity(e.marker);
}

void update_status() {
  Editor& e = editor();
  const long caret = e.doc.caret();
  const int line = e.doc.line_from_position(caret);
  const long column = caret - e.doc.line_start(line);
  const double minutes = e.program.run ? e.program.run->time : 0.0;
  show_status(StatusLine(line + 1, static_cast<int>(column) + 1, minutes, e.program.show));
}

void go_to_line(int line) {
  Editor& e = editor();
  line = std::clamp(line, 0, std::max(0, e.doc.line_count() - 1));
  const long pos = e.doc.line_start(line);
  e.doc.goto_pos(pos);
  // The headless control has no view to scroll: the caret is all it keeps.
  if (HWND edit = e.window ? GetDlgItem(e.window, kAptEditControl) : nullptr)
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(pos), pos);
}

void go_to_element() {
  Editor& e = editor();
  for (;;) {
    PickResult pick;
    if (PickEntityNoConfirm(kMsgPickMove, kTypeSpline | kTypePolyline | kTypeChain, &pick) != 1) return;
    auto shown = std::find_if(e.drawn.begin(), e.drawn.end(),
                              [&](const ShownRun& s) { return s.entity && s.entity == pick.entity; });
    if (shown == e.drawn.end()) continue;  // not a move of the program: pick again
    if (shown->form != EntityForm::Curve) {
      go_to_segment(e, *shown, pick.u);
      return;
    }
    const bool accepted = ConfirmEntity(shown->entity) == 1;
    zor_display_entity(shown->entity);
    if (accepted && shown->run->firstLine) {
      go_to_line(index_of(e.program, shown->run->firstLine));
      follow_caret();
    }
    return;
  }
}

}  // namespace zor::shell
