// The script rows that need machining contours or toolpaths: orientation
// and the outermost of closed contours, fills, point arrays of an object,
// conversions between contours and splines, sections by a vertical or
// horizontal line, the toolpath files of the detail, and the interactive
// test commands. The command layer's rows call them through the hooks
// filled when the library is loaded.
#include <cmath>
#include <cstdlib>

#include "base/messages.h"
#include "contour/chain_ops.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/tolerances.h"
#include "lib2d/alloc2d.h"
#include "lib2d/curve_values2d.h"
#include "lib2d/detail.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/quasi_equidistant.h"
#include "lib2d/machining/spline_conversion.h"
#include "lib2d/machining/test_tab_pages.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/machining/utility_dialogs.h"
#include "lib2d/macros2d.h"
#include "lib2d/messages2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "utils/file_utils.h"
#include "zsl/zsl.h"

namespace zor2d {
namespace {

// The rows rely on ErrMes not returning: contour_ref, for one, reads r->object straight after the
// check that raises an error for a null r.
constexpr int kCancelled = 0, kWrongKind = 308, kEmpty = 311, kNoMemory = 400;
constexpr int kNotDrawn = 804, kAlternative = 260;

ZslPayload& arg(void** a, int k) { return *static_cast<ZslPayload*>(a[k]); }
ObjectRef2D* ref(void** a, int k) { return static_cast<ObjectRef2D*>(arg(a, k).h); }
ZslArray* array(void** a, int k) { return static_cast<ZslArray*>(a[k]); }

// Only ever lengthens the array. Each row that uses it reports its own element count in another
// argument, since a longer array keeps its old tail.
void grow(ZslArray* array, int n, uint32_t type) {
  if (array->count < n) SetArraySize(array, n, type);
}
void put_real(ZslArray* array, int i, double v) { array->elements[i] = ZslValue{ZSL_REAL, {v}}; }

// A one-entry object list over a copy of the record; null without memory.
ObjectList2D* single_list(const ObjectRef2D* r) {
  auto* node = alloc_record2d<ObjectList2D>();
  auto* copy = alloc_record2d<ObjectRef2D>();
  // The two allocations are tested together, so whichever one succeeded is released before null is
  // returned.
  if (!node || !copy) {
    free2d(node);
    free2d(copy);
    return nullptr;
  }
  *copy = *r;
  node->ref = copy;
  return node;
}

// The machining contours of one object (open ones kept); the caller frees
// them with FreeBCntList.
BCnt* contours_of(const ObjectRef2D* r, int exact) {
  // The object passes through a one-entry list because the builder takes lists. That list is
  // temporary and is released once the result has been taken over. The result can be null, and
  // callers test for it before reading the first contour.
  ObjectList2D* list = single_list(r);
  if (!list) ErrMes(kNoMemory);
  BuildBCnts(list, exact, 0);
  BCnt* contours = TakeBCntBuilderList();
  FreeSelection2D(&list);
  return contours;
}

// A contour counts as closed when the gap between its end points is no more than the 2D epsilon. A
// null reference, another kind of object or a contour without an end point gives false, so callers
// may pass unchecked handles.
bool closed_contour(const ObjectRef2D* r) {
  if (!r || !r->object || r->kind != kKindContour) return false;
  const auto* c = static_cast<const Contour2D*>(r->object);
  if (!c->start || !c->end) return false;
  return std::hypot(c->start->x - c->end->x, c->start->y - c->end->y) <= get_Zor_epsilon_2d();
}

// Checks shared by the rows that accept nothing but a contour. The kind is tested last, so a
// handle with no object is reported as empty whatever its kind.
const ObjectRef2D* contour_ref(void** a) {
  const ObjectRef2D* r = ref(a, 0);
  if (!r) ErrMes(kWrongKind);
  if (!r->object) ErrMes(kEmpty);
  if (r->kind != kKindContour) ErrMes(kWrongKind);
  return r;
}

// Orientation 0 means that the contour is open or that nothing could be built from it. The status
// in argument 2 is 0 in those cases too, so a script has to look at the orientation itself.
int get_contour_orient(void** a) {
  const ObjectRef2D* r = contour_ref(a);
  int orientation = 0;
  if (closed_contour(r)) {
    BCnt* contours = contours_of(r, 0);
    if (contours) orientation = BCntOrientation(contours);
    FreeBCntList(&contours);
  }
  arg(a, 1).i = orientation;
  arg(a, 2).i = 0;
  return 1;
}

int find_external_contour(void** a) {
  const ZslArray* handles = array(a, 0);
  const int count = arg(a, 1).i;
  int best = -1;
  // Starting from the epsilon instead of 0 keeps a degenerate contour with almost no area from
  // being chosen.
  double best_area = get_Zor_epsilon_2d();
  for (int i = 0; i < count && i < handles->count; ++i) {
    const auto* r = static_cast<const ObjectRef2D*>(handles->elements[i].v.h);
    if (!closed_contour(r)) continue;
    BCnt* contours = contours_of(r, 0);
    // An object that yields no contours gets the area -1, which can't exceed the starting value.
    const double area = contours ? BCntChordArea(contours) : -1;
    FreeBCntList(&contours);
    // The comparison is strict, so the first of equal areas wins: areas 4, 9 and 9 give index 1.
    if (area > best_area) best = i, best_area = area;
  }
  // Index 0 is returned both for the first contour and for no contour at all; the status in
  // argument 3, 1 when none qualified, tells them apart.
  arg(a, 2).i = best < 0 ? 0 : best;
  arg(a, 3).i = best < 0 ? 1 : 0;
  return 1;
}

// The object shown as DISPLAY shows it, then its contours filled.
int display_fill(void** a) {
  ObjectRef2D* r = ref(a, 1);
  if (!r || !r->object) return 0;
  // Stays null for kinds that are not listed below, and the colour step is then passed over.
  int32_t* colour = nullptr;
  if (r->kind == kKindElement) colour = &static_cast<Element2D*>(r->object)->colour;
  if (r->kind == kKindContour) colour = &static_cast<Contour2D*>(r->object)->colour;
  if (r->kind == kKindText) colour = &static_cast<Text2D*>(r->object)->colour;
  // A negative colour is replaced by its bitwise complement, so -1 becomes 0 and -8 becomes 7,
  // while other values stay. The change is made in the object itself and outlasts this call.
  if (colour && *colour < 0) *colour = ~*colour;
  if (r->kind == kKindElement) DrawElement2D(static_cast<Element2D*>(r->object));
  if (r->kind == kKindText) DrawText2D(static_cast<Text2D*>(r->object));
  if (r->kind == kKindContour) {
    auto* c = static_cast<Contour2D*>(r->object);
    DrawContour2D(c);
    // A contour without elements has nothing to fill, so the row ends after drawing it.
    if (!c->first) return 1;
  }
  BCnt* contours = contours_of(r, 0);
  FillBCntList2D(arg(a, 0).i, contours);
  FreeBCntList(&contours);
  return 1;
}

int display_array_fill(void** a) {
  const ZslArray* handles = array(a, 2);
  ObjectList2D* first = nullptr;
  ObjectList2D** tail = &first;
  for (int i = 0; i < arg(a, 1).i && i < handles->count; ++i) {
    const auto* r = static_cast<const ObjectRef2D*>(handles->elements[i].v.h);
    if (!r || !r->object) continue;
    ObjectList2D* node = single_list(r);
    if (!node) break;
    *tail = node;
    tail = &node->next;
  }
  // All the objects go to the builder as one list, so a single fill call receives the contours of
  // the whole array, where display_fill hands over those of one object.
  BuildBCnts(first, 0, 0);
  BCnt* contours = TakeBCntBuilderList();
  FillBCntList2D(arg(a, 0).i, contours);
  FreeBCntList(&contours);
  FreeSelection2D(&first);
  return 1;
}

// The points of the first contour of the object, chords and arc ends.
int approximate(void** a, bool limited) {
  const ObjectRef2D* r = ref(a, 0);
  if (!r || !r->object) ErrMes(kEmpty);
  // The limited form has the chord length as argument 3, which moves its outputs up by one: count
  // and status are arguments 3 and 4 in the plain form, 4 and 5 here.
  const int count_arg = limited ? 4 : 3;
  if (limited) set_max_chord_length(1, arg(a, 3).r);
  DiscardBCntBuilderPool();
  BCnt* contours = contours_of(r, 0);
  DiscardBCntBuilderPool();
  // The chord limit is a setting that lives outside this call, so it is switched off again as soon
  // as the contours are built.
  if (limited) set_max_chord_length(0, 0);
  // With no contours n is 0: the arrays keep their contents and the count tells the script to read
  // nothing.
  const int n = contours ? CountBCntElements(contours->first) : 0;
  grow(array(a, 1), n, ZSL_REAL);
  grow(array(a, 2), n, ZSL_REAL);
  int i = 0;
  for (const BCntElement* e = contours ? contours->first : nullptr; e && i < n; e = e->next, ++i) {
    put_real(array(a, 1), i, e->x);
    put_real(array(a, 2), i, e->y);
  }
  FreeBCntList(&contours);
  arg(a, count_arg).i = n;
  arg(a, count_arg + 1).i = 0;
  return 1;
}
int obj_appr_by_lines(void** a) { return approximate(a, false); }
int obj_appr_by_lines_max_len(void** a) { return approximate(a, true); }

int get_basearrays(void** a) {
  // Arguments 1 and 2 ask for reversed order and for the exact build. Arrays 3 to 7 receive x, y,
  // centre x, centre y and radius, array 8 the arc direction, and argument 9 the count.
  const ObjectRef2D* r = ref(a, 0);
  if (!r) ErrMes(kWrongKind);
  if (!r->object) ErrMes(kEmpty);
  BCnt* contours = contours_of(r, arg(a, 2).i);
  // The reversal works on the element list before anything is copied, so all six arrays come out
  // in the same order.
  if (contours && arg(a, 1).i) ReverseElements(&contours->first);
  const int n = contours ? CountBCntElements(contours->first) : 0;
  for (int k = 3; k <= 7; ++k) grow(array(a, k), n, ZSL_REAL);
  grow(array(a, 8), n, ZSL_INTEGER);
  int i = 0;
  for (const BCntElement* e = contours ? contours->first : nullptr; e && i < n; e = e->next, ++i) {
    put_real(array(a, 3), i, e->x);
    put_real(array(a, 4), i, e->y);
    array(a, 8)->elements[i] = ZslValue{ZSL_INTEGER, {}};
    array(a, 8)->elements[i].v.i = e->arcDir;
    // For a straight element the centre and radius entries are not written and keep what they
    // held. A script must check that array 8 is nonzero before using them.
    if (e->arcDir) {
      put_real(array(a, 5), i, e->cx);
      put_real(array(a, 6), i, e->cy);
      put_real(array(a, 7), i, e->radius);
    }
  }
  FreeBCntList(&contours);
  arg(a, 9).i = n;
  return 1;
}

// Conversions: the status is set on both outcomes, 1 when nothing was made.
int conv_cont_to_spl(void** a) {
  const ObjectRef2D* r = contour_ref(a);
  Element2D* spline = ContourToSpline(static_cast<const Contour2D*>(r->object));
  arg(a, 1).h = spline ? NewMacroRef2D(kKindElement, spline) : nullptr;
  arg(a, 2).i = spline ? 0 : 1;
  return 1;
}

int conv_spl_to_rgcont(void** a) {
  const ObjectRef2D* r = ref(a, 0);
  if (!r || !r->object) ErrMes(kEmpty);
  const auto* e = static_cast<const Element2D*>(r->object);
  // The kind is tested first, so the element type is read only when the object really is an
  // element.
  if (r->kind != kKindElement || e->type != kElemSpline) ErrMes(kWrongKind);
  Contour2D* c = SplineToArcContour(e);
  arg(a, 1).h = c ? NewMacroRef2D(kKindContour, c) : nullptr;
  arg(a, 2).i = c ? 0 : 1;
  return 1;
}

int section_row(void** a, bool vertical) {
  // Set before the checks, so that a null handle or an unsuitable kind also reports no crossing.
  // Argument 2 is not written on those exits.
  arg(a, 3).i = 1;
  const ObjectRef2D* r = ref(a, 0);
  if (!r) return 1;
  if (!r->object) ErrMes(kEmpty);
  if (r->kind != kKindElement && r->kind != kKindContour) return 1;
  // A line that misses the curve gives 0 with the status left at 1, so that
  // a script can tell it from a crossing at 0.
  int found = 0;
  arg(a, 2).r = vertical ? CurveYAtX(r, arg(a, 1).r, &found) : CurveXAtY(r, arg(a, 1).r, &found);
  if (found) arg(a, 3).i = 0;
  return 1;
}
int y_by_x_on_curve(void** a) { return section_row(a, true); }
int x_by_y_on_curve(void** a) { return section_row(a, false); }

std::string toolpath_path(int n) {
  // Toolpaths are numbered from 1; a smaller number ends the row before a path is built.
  if (n < 1) ErrMes(kCancelled);
  return DetailToolpathPath2D(DetailPath2D(), n);
}

int show_toolpath(void** a, bool dynamic) {
  const int n = arg(a, 0).i;
  const std::string path = toolpath_path(n);
  if (!FileExists(path.c_str())) ErrMes(kCancelled);
  // A static display switches the dynamic flag off for the drawing and then restores it: if it was
  // 1, it is 1 again afterwards. A dynamic display always leaves it at 0.
  const int kept = DynamicDisplay().exchange(dynamic ? 1 : 0);
  int status = 0, tool = 0;
  const int drawn = DrawToolpathFile(path.c_str(), n, &status, &tool);
  DynamicDisplay() = dynamic ? 0 : kept;
  if (drawn > 0) {
    AskToolpathAlternative(kAlternative, path.c_str(), n);
    return 1;
  }
  error_message2d(kNotDrawn, path.c_str());
  return 0;
}
int show_path(void** a) { return show_toolpath(a, false); }
int show_path_dinamic(void** a) { return show_toolpath(a, true); }

int get_path_cod(void** a) {
  const std::string path = toolpath_path(arg(a, 0).i);
  int kind = 0;
  // Code -1 stands for a file whose kind could not be read, so a script gets an answer where
  // show_toolpath would raise an error for an absent file.
  arg(a, 1).i = GetToolpathFileKind(path.c_str(), &kind) ? kind : -1;
  return 1;
}


// Offset contours of an element (put into a contour of its own for the
// build) or of a contour, stored as contours of the detail.
int create_equidistant(void** a) {
  const ObjectRef2D* r = ref(a, 0);
  if (!r) ErrMes(kEmpty);
  // Both outputs are cleared before the first plain return. Argument 4 becomes 1 on success, the
  // opposite sense to the status of the conversion rows above.
  arg(a, 3).i = 0;
  arg(a, 4).i = 0;
  if (!r->object) return 0;
  // A copy of the reference is used because it may be redirected to the temporary contour below,
  // and the script's own reference must not change.
  ObjectRef2D source = *r;
  Contour2D* temporary = nullptr;
  if (r->kind == kKindElement) {
    temporary = new_contour();
    if (!temporary || !add_contour_element(temporary, static_cast<Element2D*>(r->object))) {
      if (temporary) dissolve_contour(temporary);
      return 1;
    }
    source = ObjectRef2D{kKindContour, temporary, nullptr, 0, 0, 0, 0};
  }
  BCnt* contours = contours_of(&source, 1);
  BCnt* offsets = nullptr;
  const double t = get_Zor_epsilon_2d();
  const SharedOffsetSettings& s = shared_offset_settings();
  // Begins as failed, so that an object without contours goes through the common cleanup and
  // reports 0 handles.
  int result = kOffsetFailed;
  if (contours) {
    zor::contour::StoreOffsetSettings(
        {.distance = arg(a, 1).r,
         .step = 0,
         .mode = zor::contour::Mode::Plain,
         .levels = 1,
         .corners = zor::contour::CornerAngles(s.rollingAngle, s.cuttingAngle)});
    // The tolerances of the offset engine derive from the 2D epsilon: 0.001 gives 0.00001 and
    // 0.001. The scope object has to stay alive during OffsetContours.
    EngineToleranceScope tolerances(0.01 * t, t);
    result = OffsetContours(0, 0.01 * t, &contours, &offsets);
  }
  int n = 0;
  if (result == kOffsetDone && offsets) {
    // Storing runs under a much tighter tolerance than the offset build, limited to this block.
    ToleranceScope2D tiny(1.1920929e-7);
    n = StoreBCntsAsEntities(offsets);
    arg(a, 4).i = 1;
  }
  if (temporary) dissolve_contour(temporary);
  ZslArray* handles = array(a, 2);
  int k = 0;
  grow(handles, n, ZSL_HANDLE);
  for (const BCnt* c = offsets; c && k < n; c = c->next) {
    // An offset without an owner was not turned into an entity and gets no handle. That is why k,
    // the number of handles written, is reported and not n.
    if (!c->owner) continue;
    handles->elements[k] = ZslValue{ZSL_HANDLE, {}};
    handles->elements[k].v.h = NewMacroRef2D(kKindContour, c->owner);
    ++k;
  }
  arg(a, 3).i = k;
  // The handles refer to the owners and not to these records, so both lists can be freed here.
  FreeBCntList(&contours);
  FreeBCntList(&offsets);
  return 1;
}

int quasieq(void**) {
  QuasiEquidistantCommand2D();
  return 1;
}
int cntquasi(void**) {
  SweepContourCommand2D();
  return 1;
}
int ptsquasi(void**) {
  StampPointsCommand2D();
  return 1;
}
int test_procedure21(void**) {
  TabTestDialog();
  return 1;
}

}  // namespace

void RegisterMachiningMacroRows() {
  MacroContourRows2D& rows = macro_contour_rows2d();
// Each name in ZOR2D_MACHINING_MACRO_ROWS is expanded to an assignment of the function to the
// field of the same name. A name added to that list therefore needs both a function visible here
// and a matching field.
#define ZOR2D_SET_ROW(name) rows.name = &name;
  ZOR2D_MACHINING_MACRO_ROWS(ZOR2D_SET_ROW)
#undef ZOR2D_SET_ROW
}

}  // namespace zor2d
