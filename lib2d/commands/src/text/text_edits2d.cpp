// Editing a text's string (or numbering), moving a text, and turning texts
// into geometry (their strokes), each one undo step.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/input_wait.h"
#include "base/shell_state.h"
#include "lib2d/alloc2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/detail.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/input2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/text_anchor2d.h"
#include "lib2d/text_commands2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_layout2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

constexpr int kPickText = 394, kSelectTexts = 466, kNewPlace = 397, kTextValue = 252;
constexpr int kSourceQuestion = 395, kSourceChoices = 396, kLabelQuestion = 614;

// Null covers both a cancelled pick and an object that is not a text, and either one ends the loop
// in EditTextStringCommand.
Text2D* picked_text() {
  ObjectRef2D ref{};
  if (PickObject2D(kPickText, 64, &ref) <= 0 || ref.kind != kKindText) return nullptr;
  return static_cast<Text2D*>(ref.object);
}

// The new string of the text: the numbering dialog for a numbered text,
// else the text dialog; false when not accepted.
bool ask_new_string(Text2D* t, std::string* s) {
  AttachedRecord2D* r = t->record;
  if (r && r->record_kind == kRecSerial) {
    int start = r->p1, step = r->p2;
    char format[300] = {};
    // At most 31 characters are copied into a zeroed buffer, so the format is terminated even if
    // the stored field is full.
    std::memcpy(format, r->format, strnlen(r->format, 31));
    if (EnumerationDialog(&start, &step, format) < 1) return false;
    size_t n = std::strlen(format);
    while (n && format[n - 1] == ' ') format[--n] = 0;
    r->p1 = start;
    r->p2 = step;
    std::strncpy(r->format, format, 31);
    r->format[31] = 0;
    *s = FormatSerialNumber(r->format, start);
    return true;
  }
  char buf[256] = {};
  std::strncpy(buf, t->string ? t->string : "", sizeof buf - 1);
  if (edit_params2d(0, kTextValue, buf) < 1) return false;
  *s = buf;
  return true;
}

// The text replaced by a copy with the new string or place, one undo step.
Text2D* replace_text(Text2D* t, const std::string* s, const double* place) {
  // The edit is made on a copy so that the original stays unchanged for undo, which records its
  // deletion and the copy's creation as one step.
  Text2D* copy = copy_text(t);
  if (!copy) return nullptr;
  if (s) {
    char* text = dup_text2d(s->c_str(), s->size());
    // The new string is made before the old one is freed, so a failure can drop the copy and leave
    // the drawing as it was.
    if (!text) {
      delete_text(copy);
      return nullptr;
    }
    free2d(copy->string);
    copy->string = text;
    // The per-character data belongs to the old string's characters and would not match the new
    // ones.
    free2d(copy->per_char);
    copy->per_char = nullptr;
  }
  if (place) {
    copy->x = place[0];
    copy->y = place[1];
    // place holds x, y, then the arc's centre and radius; the last three count only for a text
    // along an arc.
    if (copy->layout == 2) copy->arc_cx = place[2], copy->arc_cy = place[3], copy->arc_r = place[4];
  }
  EraseText2D(t);
  Undo_beginStep();
  Undo_deleteT(t);
  Undo_createT(copy);
  Undo_closeStep();
  layout_text(copy);
  DrawText2D(copy);
  return copy;
}

}  // namespace

void EditTextStringCommand() {
  while (Text2D* t = picked_text()) {
    std::string s;
    if (!ask_new_string(t, &s)) continue;
    // An unchanged string leaves no empty undo step behind.
    if (t->string && s == t->string) continue;
    // An empty string means that the text is deleted, as a step of its own.
    if (s.empty()) {
      EraseText2D(t);
      Undo_beginStep();
      Undo_deleteT(t);
      Undo_closeStep();
      continue;
    }
    replace_text(t, &s, nullptr);
  }
}

void MoveTextCommand() {
  Text2D* t = picked_text();
  if (!t) return;
  // Starts from the present values, so a straight text changes only its first two entries and the
  // rest go back unchanged.
  double place[5] = {t->x, t->y, t->arc_cx, t->arc_cy, t->arc_r};
  if (t->layout == 2 && t->arc_r > 0) {
    // A new centre (0 keeps it), then the angle about it and the radius.
    AddTempPoint2D(t->arc_cx, t->arc_cy);
    double cx = t->arc_cx, cy = t->arc_cy;
    const int status = pick_point(kNewPlace, &cx, &cy);
    if (status < 0) return EndCommand2D();
    if (status == 0) cx = t->arc_cx, cy = t->arc_cy;
    // The present angle of the anchor about the old centre, in degrees, is offered as the default,
    // so accepting it with a new centre shifts the text without turning it.
    double angle = std::atan2(t->y - t->arc_cy, t->x - t->arc_cx) / 0.017453292519943;
    double radius = t->arc_r;
    if (edit_params2d(0, 172, &angle, &radius) < 1 || radius < 1.1920929e-7) return EndCommand2D();
    // The anchor is rebuilt from centre, angle and radius: centre (10, 20), 90 degrees and radius
    // 5 give (10, 25).
    place[0] = cx + radius * std::cos(angle * 0.017453292519943);
    place[1] = cy + radius * std::sin(angle * 0.017453292519943);
    place[2] = cx, place[3] = cy, place[4] = radius;
  } else {
    AddTempPoint2D(t->x, t->y);
    if (pick_point(kNewPlace, &place[0], &place[1]) <= 0) return EndCommand2D();
  }
  replace_text(t, nullptr, place);
  EndCommand2D();
}

namespace {

// The strokes of one text as new geometry of the detail, recorded in the
// open step; the start of each character in `starts`.
void text_strokes_to_geometry(Text2D* t, std::vector<Point2D>* starts) {
  if (!t->font || !ReadZkfFont(t->font)) return;
  // The small tolerance lasts until this function returns, so it also covers the making of the
  // strokes.
  ToleranceScope2D fine(1.1920929e-7);
  Detail* d = current_detail();
  // The ends of both lists are noted before rendering. Whatever follows them afterwards is taken
  // as new, which relies on new objects being appended at the end.
  Contour2D* lastContour = d->last_contour;
  Element2D* lastElement = d->last_element;
  double x = t->x, y = t->y;
  TextAnchorPoint(t, &x, &y);
  walk_text_characters(t, t->string, 1.0, &x, &y,
                       [&](const TextCharacter2D& ch, double* px, double* py, bool draw) {
                         // Characters that are not drawn only move the position on and get no
                         // entry in starts.
                         if (!draw) return advance_character(t->font, ch, px, py);
                         starts->push_back({*px, *py});
                         render_character(t->font, kStrokeGeometry, t->colour, ch, px, py);
                       });
  release_font(t->font);
  for (Contour2D* c = lastContour ? lastContour->next : d->first_contour; c; c = c->next)
    Undo_createC(c);
  // Only elements outside any contour are recorded here; those inside one are left to the
  // contour's own record.
  for (Element2D* e = lastElement ? lastElement->next : d->first_element; e; e = e->next)
    if (e->contour_count == 0) Undo_createE(e);
}

// One-character texts a fifth of the text's size at the character starts.
void label_characters(const Text2D* t, const std::vector<Point2D>& starts) {
  size_t k = 0;
  for (const char* c = t->string; *c && k < starts.size(); ++c) {
    if (*c == ' ') continue;
    // The copy takes over the colour, font and other settings, but the pointers to per-character
    // data, record and string are replaced so that the label does not share them with t.
    Text2D block = *t;
    block.layout = 1;
    block.arc_r = -1;
    block.alignment = 0;
    block.height = t->height / 5;
    block.width = t->width / 5;
    block.per_char = nullptr;
    block.record = nullptr;
    block.x = starts[k].x;
    block.y = starts[k].y;
    // k moves on only for characters other than blanks, pairing each label with the next entry of
    // starts.
    ++k;
    block.string = dup_text2d(c, 1);
    if (!block.string) return;
    Text2D* made = new_text(&block);
    if (!made) {
      // Without a new text the string still belongs to this function and has to be freed here.
      free2d(block.string);
      return;
    }
    layout_text(made);
    DrawText2D(made);
    Undo_createT(made);
  }
}

}  // namespace

void TextsToGeometryCommand() {
  ObjectList2D* list = nullptr;
  if (SelectObjects2D(kSelectTexts, 64, &list) < 1) return FreeSelection2D(&list);
  const int fate = get_alternative2d(kSourceQuestion, kSourceChoices, 3, 1);
  // The label question is asked only after a choice about the source texts. Cancelling either one
  // leaves before the undo step is opened.
  const int labels = fate > 0 ? confirm_pw2d(GethWndGW(), kLabelQuestion) : -1;
  if (fate <= 0 || labels < 0) return FreeSelection2D(&list);
  Undo_beginStep();
  for (ObjectList2D* n = list; n; n = n->next) {
    if (!n->ref || n->ref->kind != kKindText) continue;
    auto* t = static_cast<Text2D*>(n->ref->object);
    std::vector<Point2D> starts;
    text_strokes_to_geometry(t, &starts);
    // Labels copy their settings from t, so they are made before the source text is deleted or
    // hidden.
    if (labels == 1) label_characters(t, starts);
    t->selected = 0;
    // Choice 1 deletes the source text and 2 hides it; with 3 it stays beside its strokes.
    if (fate == 1) Undo_deleteObject(n->ref);
    else if (fate == 2) HideObject2D(n->ref);
  }
  Undo_closeStep();
  FreeSelection2D(&list);
  RedrawDetail();
}

extern "C" {
int ChangeTextString2D(int) {
  EditTextStringCommand();
  return 0;
}
int MoveText2D(int) {
  MoveTextCommand();
  return 0;
}
int TextToStrokes2D(int) {
  TextsToGeometryCommand();
  return 0;
}
}  // extern "C"

}  // namespace zor2d
