// The sheet layout of details: picked outlines copied onto a sheet at the
// placements of the strip nesting or of the grid, as new drawing entities
// in one undo step; and its dialog "RASKLAD".
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/command_queries.h"
#include "base/messages.h"
#include "contour/chain_ops.h"
#include "contour/records.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "lib2d/copy2d.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_services.h"
#include "lib2d/machining/serial_marking.h"
#include "lib2d/machining/sheet_layout.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "platform/dialog.h"
#include "small_dialog.h"
#include "utils/dialog_fields.h"
#include "dialog_field_table.h"

namespace zor2d {
namespace {

constexpr int kSheetPrompt = 479;
constexpr int kContourKinds = 16, kContoursAndTexts = 80;
constexpr double kDegree = 0.017453292519943295;
constexpr double kLeast = 1.1920928955078125e-07;  // 2^-23
constexpr double kPi = 3.14159265358979323846;

// ---- Moving machining contours ----
void rotate_list(BCnt* list, double cx, double cy, double a) {
  const double c = std::cos(a), s = std::sin(a);
  auto turn = [&](double* x, double* y) {
    const double dx = *x - cx, dy = *y - cy;
    *x = cx + dx * c - dy * s, *y = cy + dx * s + dy * c;
  };
  for (BCnt* h = list; h; h = h->next)
    for (BCntElement* e = h->first; e; e = e->next) turn(&e->x, &e->y), turn(&e->cx, &e->cy);
}

void move_list(BCnt* list, double dx, double dy) {
  for (BCnt* h = list; h; h = h->next)
    for (BCntElement* e = h->first; e; e = e->next) e->x += dx, e->y += dy, e->cx += dx, e->cy += dy;
}

struct Box {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double width() const { return xmax - xmin; }
  double height() const { return ymax - ymin; }
};

Box extents(const BCnt* list) {
  Box b;
  ContourListExtents(list, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
  return b;
}

// The box of a drawing contour over its points (an arc by its circle).
Box contour_box(const Contour2D* c) {
  Box b{1e300, 1e300, -1e300, -1e300};
  auto add = [&](double x, double y) {
    b.xmin = std::min(b.xmin, x), b.xmax = std::max(b.xmax, x);
    b.ymin = std::min(b.ymin, y), b.ymax = std::max(b.ymax, y);
  };
  for (const ContourLink* l = c->first; l; l = l->next) {
    const Element2D* e = l->element;
    if (e->start) add(e->start->x, e->start->y);
    if (e->end) add(e->end->x, e->end->y);
    if (e->type == kElemArc) {
      const ArcData2D& a = e->geom.arc;
      add(a.cx - a.r, a.cy - a.r), add(a.cx + a.r, a.cy + a.r);
    }
  }
  return b;
}

// A copy of the outer contour and its islands as one list.
BCnt* copy_outline(const BCntRegion* r) {
  BCnt* head = nullptr;
  BCnt* cursor = nullptr;
  auto add = [&](const BCnt* c) {
    for (; c; c = c->next) {
      BCntElement *first = nullptr, *last = nullptr;
      if (CopyBCntElements(c->first, &first, &last) != 0) return false;
      if (AddBCnt(&cursor, c->id, first, last, c->closed) != 0) return false;
      if (!head) head = cursor;
    }
    return true;
  };
  if (!add(r->outer) || !add(r->islands)) FreeBCntList(&head);
  return head;
}

// One outline: its contours, its box and the angle it was turned by.
struct Outline {
  BCnt* list = nullptr;
  Box box;
  double angle = 0;
};

}  // namespace

// Turns the list about the origin in steps of one degree through the full
// turn, keeps the angle of the smallest box (the first on a tie), turns the
// list back and gives that box and angle; Esc ends the search early.
void FindMinimalBox(BCnt* list, Box* best, double* best_angle) {
  *best = extents(list);
  *best_angle = 0;
  double best_area = best->width() * best->height(), turned = 0;
  for (double a = kDegree; a <= 2 * kPi; a += kDegree) {
    if (zor_esc_hit()) break;
    rotate_list(list, 0, 0, kDegree);
    turned += kDegree;
    const Box b = extents(list);
    if (b.width() * b.height() < best_area - 1e-12) best_area = b.width() * b.height(), *best = b, *best_angle = turned;
  }
  rotate_list(list, 0, 0, -turned);
}

namespace {

// The outlines of the regions, each measured (with the rotate option in its
// smallest orientation, to which it is turned).
std::vector<Outline> outlines_of(BCntRegion* regions, bool rotate) {
  std::vector<Outline> out;
  for (BCntRegion* r = regions; r; r = r->next) {
    Outline o;
    o.list = copy_outline(r);
    if (!o.list) continue;
    if (rotate) {
      FindMinimalBox(o.list, &o.box, &o.angle);
      rotate_list(o.list, 0, 0, o.angle);
      o.box = extents(o.list);
    } else {
      o.box = extents(o.list);
    }
    out.push_back(o);
  }
  return out;
}

void create_entities(BCnt* list) {
  BCntsToEntities(list);
  for (BCnt* h = list; h; h = h->next)
    if (h->owner) {
      Undo_createC(static_cast<Contour2D*>(h->owner));
      DrawContour2D(static_cast<Contour2D*>(h->owner));
    }
}

// Nesting: each outline's copy at its placement (turned by 90 degrees
// about its box's corner when its placed width is its height).
void place_nested(const std::vector<Outline>& o, const NestPlacement* p, int n, double ox, double oy) {
  for (int k = 0; k < n; ++k) {
    if (p[k].index < 1 || p[k].index > static_cast<int>(o.size())) continue;
    const Outline& u = o[static_cast<size_t>(p[k].index - 1)];
    BCnt* copy = nullptr;
    BCnt* cursor = nullptr;
    for (const BCnt* c = u.list; c; c = c->next) {
      BCntElement *first = nullptr, *last = nullptr;
      if (CopyBCntElements(c->first, &first, &last) != 0 || AddBCnt(&cursor, c->id, first, last, c->closed) != 0) break;
      if (!copy) copy = cursor;
    }
    if (std::fabs(p[k].width - u.box.width()) > get_Zor_epsilon_2d()) {
      rotate_list(copy, u.box.xmin, u.box.ymin, kPi / 2);
      move_list(copy, p[k].x - u.box.xmin + p[k].width + ox, p[k].y - u.box.ymin + oy);
    } else {
      move_list(copy, p[k].x - u.box.xmin + ox, p[k].y - u.box.ymin + oy);
    }
    create_entities(copy);
    FreeBCntList(&copy);
  }
}

// Grid: every picked contour and text copied to every placement; a serial
// text numbered on from copy to copy.
void place_grid(ObjectList2D* picks, const Box& box, double angle, const NestPlacement* p, int n, double ox,
                double oy) {
  for (int k = 0; k < n; ++k) {
    const bool turned = std::fabs(p[k].width - box.width()) > get_Zor_epsilon_2d();
    for (ObjectList2D* l = picks; l; l = l->next) {
      if (!l->ref || !l->ref->object) continue;
      const bool text = l->ref->kind == kKindText;
      if (!text && l->ref->kind != kKindContour) continue;
      auto copy = [&](const void* o) -> void* {
        return text ? static_cast<void*>(copy_text(static_cast<const Text2D*>(o)))
                    : static_cast<void*>(copy_contour_transformed(static_cast<const Contour2D*>(o)));
      };
      auto drop = [&](void* o) {
        if (text) delete_text(static_cast<Text2D*>(o));
        else delete_contour(static_cast<Contour2D*>(o));
      };
      void* current = l->ref->object;
      std::vector<void*> between;
      if (angle != 0) set_transform_rotate(0, 0, angle), current = copy(current), between.push_back(current);
      if (current && turned) {
        set_transform_rotate(box.xmin, box.ymin, kPi / 2), current = copy(current), between.push_back(current);
        set_transform_move(p[k].x - box.xmin + p[k].width + ox, p[k].y - box.ymin + oy);
      } else {
        set_transform_move(p[k].x - box.xmin + ox, p[k].y - box.ymin + oy);
      }
      void* placed = current ? copy(current) : nullptr;
      for (void* b : between)
        if (b) drop(b);
      set_transform_none();
      if (!placed) continue;
      if (text) {
        auto* t = static_cast<Text2D*>(placed);
        // Serial numbers run through the copies in placement order, each
        // copy's record holding its own number.
        if (t->record && t->record->record_kind == kRecSerial) {
          t->record->p1 += k * t->record->p2;
          ShowSerialNumber(t, t->record->p1);
        }
        Undo_createT(t);
        DrawText2D(t);
      } else {
        Undo_createC(static_cast<Contour2D*>(placed));
        DrawContour2D(static_cast<Contour2D*>(placed));
      }
    }
  }
}

}  // namespace
}  // namespace zor2d

using namespace zor2d;

extern "C" int LayoutDetailsOnSheet() {
  SheetLayoutSettings& v = SheetLayoutValues();
  const int asked = SheetLayoutDialog(&v.across, &v.along, &v.margin, &v.gap, &v.rotate, &v.method, &v.from_contour);
  if (asked < 1) return asked;
  ObjectList2D* picks = nullptr;
  SetReverseSelection2D(0);
  if (SelectObjects2D(0, kContoursAndTexts, &picks) < 1 || !picks) {
    FreeSelection2D(&picks);
    return 0;
  }
  double across = v.across, along = v.along, ox = 0, oy = 0;
  if (v.from_contour) {
    ObjectRef2D ref{};
    const int r = PickObject2D(kSheetPrompt, kContourKinds, &ref);
    if (r < 0 || (r >= 1 && ref.kind != kKindContour)) {
      FreeSelection2D(&picks);
      return 0;
    }
    if (r >= 1) {
      const Box b = contour_box(static_cast<Contour2D*>(ref.object));
      across = b.height(), along = b.width(), ox = b.xmin, oy = b.ymin;
    }
  }
  BuildBCnts(picks, 0, 1);
  BCnt* list = TakeBCntBuilderList();
  Box whole = extents(list);
  double whole_angle = 0;
  if (v.method == 1 && v.rotate) FindMinimalBox(list, &whole, &whole_angle);
  BCntRegion* regions = nullptr;
  {
    EngineToleranceScope engine(0.01, get_Zor_epsilon_2d());
    int depth = -1;  // every level
    if (BuildBCntRegions(&list, &depth, &regions) != 0) FreeBCntRegions(&regions);
  }
  FreeBCntList(&list);
  if (!regions) return FreeSelection2D(&picks), 0;
  std::vector<Outline> outlines = outlines_of(regions, v.rotate != 0);
  std::vector<NestRect> rects;
  for (const Outline& o : outlines) rects.push_back(NestRect{o.box.width(), o.box.height(), 1});
  int n = 0;
  std::unique_ptr<NestPlacement[]> placed;
  if (v.method == 1) {
    placed.reset(GridLayout(NestRect{whole.width(), whole.height(), 1}, along, across, 0, 0, v.gap, v.margin, v.rotate, &n));
  } else if (!rects.empty()) {
    placed.reset(new NestPlacement[rects.size()]());
    n = Raskroy(v.gap, v.margin, across, static_cast<int>(rects.size()), rects.data(), placed.get())
            ? static_cast<int>(rects.size())
            : 0;
  }
  if (n > 0) {
    ToleranceScope2D tolerance(kLeast);
    Undo_beginStep();
    if (v.method == 1) place_grid(picks, whole, whole_angle, placed.get(), n, ox, oy);
    else place_nested(outlines, placed.get(), n, ox, oy);
    Undo_closeStep();
  }
  for (Outline& o : outlines) FreeBCntList(&o.list);
  FreeBCntRegions(&regions);
  FreeSelection2D(&picks);
  RedrawDetail();
  return 1;
}
