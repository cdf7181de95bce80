// Writing texts line by line, straight or along an arc, numbered or not,
// and writing the lines of a text file as texts with simple tables.
#include "lib2d/text_commands2d.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "lib2d/alloc2d.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/detail.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/input2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr double kDegree = 0.017453292519943;
constexpr int kStartPrompt = 54, kArcPrompt = 5, kCentrePrompt = 28;
constexpr int kArcValues = 172, kTextValue = 252;

// The values the text commands keep between runs.
struct TextCommandState {
  double arcAngle = 0, arcRadius = 10;          // writing texts
  double fileArcAngle = 0, fileArcRadius = 10;  // writing a text file
  int serialStart = 1, serialStep = 1;
  char serialFormat[32] = "#%d";
};

TextCommandState& state() {
  return session_context2d().parts.get<TextCommandState>();
}

bool along_arc() { return settings2d().text.layout == 2; }

// Where a run of lines starts: a point, or a centre, radius and angle.
struct Placement {
  double x = 0, y = 0;
  double cx = 0, cy = 0;
  bool arc = false;
  double* angle = nullptr;   // degrees, the held value
  double* radius = nullptr;  // the held value
};

void place_on_arc(Placement* p) {
  p->x = p->cx + *p->radius * std::cos(*p->angle * kDegree);
  p->y = p->cy + *p->radius * std::sin(*p->angle * kDegree);
}

bool detail_has_arc() {
  for (const Element2D* e = current_detail()->first_element; e; e = e->next)
    if ((e->type == kElemArc || e->type == kElemCircle) && e->colour >= 0) return true;
  return false;
}

// The anchor angle on a picked arc by the alignment: the arc's end, its
// start, or its middle.
double anchor_angle(const Element2D* e) {
  const ArcData2D& a = e->geom.arc;
  double as = std::atan2(e->start->y - a.cy, e->start->x - a.cx) / kDegree;
  double ae = std::atan2(e->end->y - a.cy, e->end->x - a.cx) / kDegree;
  const double cross = (e->end->x - e->start->x) * (a.inner_y - e->start->y) -
                       (e->end->y - e->start->y) * (a.inner_x - e->start->x);
  const bool ccw = cross < 0;
  if (ccw && ae < as) ae += 360;
  if (!ccw && as < ae) as += 360;
  const int alignment = settings2d().text.alignment;
  if (alignment == 2) return 0.5 * (as + ae);
  if (alignment == 1) return ccw ? as : ae;
  return ccw ? ae : as;
}

// Asks where the next run of lines goes; false when the command ends.
bool ask_placement(Placement* p) {
  if (!p->arc) return pick_point(kStartPrompt, &p->x, &p->y) >= 1;
  int status = 0;
  ObjectRef2D ref{};
  if (detail_has_arc()) {
    status = PickObject2D(kArcPrompt, 4, &ref);
    if (status < 0) return false;
  }
  const auto* e = static_cast<const Element2D*>(ref.object);
  if (status > 0 && e && e->kind == kKindElement && e->type == kElemArc) {
    p->cx = e->geom.arc.cx;
    p->cy = e->geom.arc.cy;
    *p->radius = e->geom.arc.r;
    *p->angle = anchor_angle(e);
  } else {
    if (pick_point(kCentrePrompt, &p->cx, &p->cy) < 1) return false;
    if (edit_params2d(0, kArcValues, p->angle, p->radius) < 1 || *p->radius < kEps) return false;
  }
  place_on_arc(p);
  return true;
}

// The next line's place; false when an arc's radius runs out.
bool next_line(Placement* p) {
  const TextParams2D& tp = settings2d().text;
  const double pitch = std::fabs(tp.height) + tp.spacing1;
  if (!p->arc) {
    p->x += pitch * std::sin(tp.angle * kDegree);
    p->y -= pitch * std::cos(tp.angle * kDegree);
    return true;
  }
  *p->radius -= pitch;
  if (*p->radius < kEps) return false;
  place_on_arc(p);
  return true;
}

FontEntry* current_font() {
  Settings2D& st = settings2d();
  if (st.font_truetype) return get_font(st.font_name.c_str(), 1);
  const std::string name = st.font_name.empty() ? std::string("standart.zkf") : st.font_name;
  return get_font(stroke_font_path(name).c_str(), 0);
}

}  // namespace

std::string FormatSerialNumber(const char* format, int number) {
  std::string out;
  bool used = false;
  for (const char* c = format; *c; ++c) {
    if (*c != '%') {
      out.push_back(*c);
      continue;
    }
    if (c[1] == '%') {
      out.push_back('%');
      ++c;
      continue;
    }
    // One integer conversion with flags and a width of at most two digits;
    // anything else is written as it stands.
    const char* s = c + 1;
    while (*s && std::strchr("-+ 0#", *s)) ++s;
    const char* digits = s;
    while (*s >= '0' && *s <= '9') ++s;
    if (!used && s - digits <= 2 && (*s == 'd' || *s == 'i')) {
      const std::string spec(c, static_cast<size_t>(s - c + 1));
      char buf[128];
      std::snprintf(buf, sizeof buf, spec.c_str(), number);
      out += buf;
      used = true;
      c = s;
    } else {
      out.push_back('%');
    }
  }
  return out;
}

Text2D* CreateTextFromParams(const char* string, double x, double y, int alignment, const double* arc) {
  const TextParams2D& tp = settings2d().text;
  Text2D block{};
  block.font = current_font();
  block.layout = arc ? 2 : 1;
  block.per_char_flag = tp.per_char_flag;
  block.alignment = alignment;
  block.x = x;
  block.y = y;
  block.arc_r = -1;
  if (arc) {
    block.arc_cx = arc[0];
    block.arc_cy = arc[1];
    block.arc_r = arc[2];
  }
  block.height = tp.height;
  block.width = std::fabs(tp.width) < kEps ? tp.height : tp.width;
  block.spacing1 = tp.spacing1;
  block.spacing2 = tp.spacing2;
  block.slant = tp.slant;
  block.angle = tp.angle;
  block.string = dup_text2d(string, std::strlen(string));
  if (!block.string) return nullptr;
  Text2D* t = new_text(&block);
  if (!t) {
    free2d(block.string);
    return nullptr;
  }
  layout_text(t);
  DrawText2D(t);
  return t;
}

namespace {

// The string of the next line: false when cancelled or empty.
bool ask_string(bool numbered, std::string* text) {
  TextCommandState& s = state();
  if (numbered) {
    if (EnumerationDialog(&s.serialStart, &s.serialStep, s.serialFormat) < 1) return false;
    size_t n = std::strlen(s.serialFormat);
    while (n && s.serialFormat[n - 1] == ' ') s.serialFormat[--n] = 0;
    *text = FormatSerialNumber(s.serialFormat, s.serialStart);
    return !text->empty();
  }
  char buf[256] = {};
  if (edit_params2d(0, kTextValue, buf) < 1) return false;
  *text = buf;
  return !text->empty();
}

// One run of lines from the placement, in one undo step; false when the
// run ended because an arc's radius ran out.
void write_run(Placement* p, bool numbered) {
  Undo_beginStep();
  for (;;) {
    AddTempPoint2D(p->x, p->y);
    std::string text;
    const bool got = ask_string(numbered, &text);
    const int number = state().serialStart;
    EndCommand2D();
    if (!got) break;
    const double arc[3] = {p->cx, p->cy, p->radius ? *p->radius : 0};
    Text2D* t = CreateTextFromParams(text.c_str(), p->x, p->y, settings2d().text.alignment,
                                     p->arc ? arc : nullptr);
    if (t && numbered) {
      t->record = new_text_serial(number, state().serialStep, state().serialFormat);
      state().serialStart += state().serialStep;
    }
    if (t) Undo_createT(t);
    if (!next_line(p)) break;
  }
  Undo_closeStep();
}

}  // namespace

void WriteTextCommand(int numbered) {
  Placement p;
  p.arc = along_arc();
  p.angle = &state().arcAngle;
  p.radius = &state().arcRadius;
  while (ask_placement(&p)) write_run(&p, numbered != 0);
}

TextCommandsState2D text_commands_state2d() {
  const TextCommandState& s = state();
  return {s.arcAngle, s.arcRadius, s.serialStart, s.serialStep, s.serialFormat};
}

void reset_text_commands2d() { state() = TextCommandState{}; }

extern "C" int NewText2D(int numbered) {
  WriteTextCommand(numbered);
  return 0;
}

}  // namespace zor2d
