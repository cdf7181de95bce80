// Equidistant contour milling: the picks of the side, the start and the
// end, the offset of the contour and the choice of its stretch.
#include "lib2d/machining/equidistant_milling.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/input_wait.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "lib2d/copy2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/element_split2d.h"
#include "lib2d/engine_tolerance.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/messages2d.h"
#include "lib2d/numbering2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "sign_question.h"

namespace zor2d {
namespace {

// Mills a contour at an offset between a picked start and end. MillContEqw_Generate gets the
// contour and the picks, from the user or from a stored detail file, offsets the contour, takes
// the wanted stretch of the offset, and writes header and passes. An EqwRun carries parameters,
// picks and lists through these steps. Side and Curse steer them: the offset uses Curse as picked,
// and only afterwards is it negated for Side 1, so that order must hold. MillContEqw_PickContour
// does the picking alone.
constexpr int kPromptWork = 42, kPromptContour = 45, kPromptStart = 43, kPromptEnd = 44;
constexpr int kQuestionSide = 76, kQuestionDirection = 77;
constexpr int kMsgEsc = 702, kMsgOffsetFailed = 811;
constexpr int kContourKinds = 30;
constexpr double kZero = 1.1920928955078125e-07;
constexpr double kCornerAngleA = 178.0, kCornerAngleB = 0.0;

struct Pick {
  double x = 0, y = 0;    // the point picked (moved off the contour)
  double px = 0, py = 0;  // its position on the contour
  double nx = 0, ny = 0;  // the side's normal there
};

// Owns what a run builds, so an early return also frees it and ends the command. The wrapper is
// put round the user's own element and is therefore dissolved, while the copy is deleted. A list
// that is handed out must be set to null here first.
struct EqwRun {
  MillContEqwParams p;
  double d = 0;  // cutter diameter
  ObjectRef2D picked{};  // the contour or element the user picked
  Contour2D* wrapper = nullptr;
  Contour2D* copy = nullptr;
  BCnt* list = nullptr;
  BCnt* offsets = nullptr;
  BCnt* final = nullptr;
  Pick s, r;
  int sideSign = 1;
  bool sameEnds = false;
  ~EqwRun() {
    FreeBCntList(&list);
    FreeBCntList(&offsets);
    FreeBCntList(&final);
    if (copy) delete_contour(copy);
    if (wrapper) dissolve_contour(wrapper);
    EndCommand2D();
  }
};

double tol2d() { return get_Zor_epsilon_2d(); }

// The member of the contour nearest to (x, y), its nearest point and the
// unit normal there (left of the member's own running sense).
Element2D* member_at(const Contour2D* c, double x, double y, Pick* p) {
  set_locator2d(x, y);
  // The huge starting distance keeps the pick from being rejected for lying far from the contour.
  set_norma(1e30);
  Element2D* m = pick_contour_member(c);
  if (!m) return nullptr;
  double t = 0;
  get_nearest_point(&p->px, &p->py, &t);
  const Point2D tangent = element_direction_at(m, p->px, p->py);
  // This is the tangent turned a quarter to the left: (1, 0) gives (0, 1). interactive_picks turns
  // it back with (ny, -nx) to show the running direction.
  p->nx = -tangent.y, p->ny = tangent.x;
  return m;
}


bool pick_work_point(EqwRun& r) {
  if (r.p.EntryType != 1) return true;
  for (;;) {
    if (pick_point(kPromptWork, &r.p.Wp_x, &r.p.Wp_y) < 1) return false;
    const int a = select_point(r.p.Wp_x, r.p.Wp_y);
    if (a < 0) return false;
    if (a > 0) break;
  }
  AddTempPoint2D(r.p.Wp_x, r.p.Wp_y);
  return true;
}

bool pick_contour(EqwRun& r, double* x, double* y) {
  ObjectRef2D ref{};
  if (PickObject2D(kPromptContour, kContourKinds, &ref) < 1) return false;
  r.picked = ref;
  const Contour2D* picked = static_cast<const Contour2D*>(ref.object);
  // A single element gets a contour of its own, so the later steps have one case to handle. The
  // picks then work on a copy, because pick_end splits members and the drawing's own must stay
  // whole.
  if (ref.kind != kKindContour) {
    r.wrapper = new_contour();
    if (!r.wrapper || !add_contour_element(r.wrapper, static_cast<Element2D*>(ref.object))) return false;
    picked = r.wrapper;
  }
  r.copy = copy_contour_transformed(picked);
  *x = ref.x, *y = ref.y;
  return r.copy != nullptr;
}

// A start or end pick on the copy: moved off the contour when it is too
// near, marked, the member split there.
bool pick_end(EqwRun& r, int prompt, Pick* p) {
  if (pick_point(prompt, &p->x, &p->y) < 1) return false;
  Element2D* m = member_at(r.copy, p->x, p->y, p);
  if (!m) return false;
  AddTempPoint2D(p->px, p->py);
  // The normal from member_at is multiplied by sideSign to point to the chosen side, so the side
  // must be settled before this is called. Afterwards x and y hold the moved point, while px and
  // py stay on the contour.
  PushStartOffContour(p->px, p->py, p->nx * r.sideSign, p->ny * r.sideSign, r.d, r.p.Approach, r.p.Allowance,
                      &p->x, &p->y);
  AddTempPoint2D(p->x, p->y);
  // The split makes the position on the contour an element end, which store_picks later looks up.
  split_element_at_point(m, p->px, p->py);
  return true;
}

bool near_point(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) < tol2d(); }

// The picks as the parameter block keeps them: the start and end points,
// and their positions on the contour (the element end points there).
void store_picks(EqwRun& r) {
  r.p.Ep_x = r.s.x, r.p.Ep_y = r.s.y;
  r.p.Rp_x = r.r.x, r.p.Rp_y = r.r.y;
  const Pick* ends[2] = {&r.s, &r.r};
  double* at[2][2] = {{&r.p.Ep_x1, &r.p.Ep_y1}, {&r.p.Rp_x1, &r.p.Rp_y1}};
  for (int i = 0; i < 2; ++i) {
    const DetailPoint* v = nearest_element_end_point(ends[i]->px, ends[i]->py);
    *at[i][0] = v ? v->x : ends[i]->px;
    *at[i][1] = v ? v->y : ends[i]->py;
  }
}

// The stored picks taken back for a run from a detail file.
void picks_from_params(EqwRun& r) {
  r.s = {r.p.Ep_x, r.p.Ep_y, r.p.Ep_x1, r.p.Ep_y1, 0, 0};
  r.r = {r.p.Rp_x, r.p.Rp_y, r.p.Rp_x1, r.p.Rp_y1, 0, 0};
  r.sideSign = r.p.Side == 1 ? -1 : 1;
}

bool interactive_picks(EqwRun& r) {
  double kx = 0, ky = 0;
  if (!pick_work_point(r) || !pick_contour(r, &kx, &ky)) return false;
  Pick side;
  if (!member_at(r.copy, kx, ky, &side)) return false;
  r.sideSign = AskSignWithMark(kQuestionSide, true, side.px, side.py, side.nx, side.ny);
  if (r.sideSign == 0) return false;
  // Side has the opposite sign of sideSign, and picks_from_params turns it back: Side 1 means
  // sideSign -1.
  r.p.Side = -r.sideSign;
  if (!pick_end(r, kPromptStart, &r.s)) return false;
  const DetailPoint* a0 = r.copy->start;
  const DetailPoint* a1 = r.copy->end;
  const bool apart = std::hypot(a0->x - a1->x, a0->y - a1->y) > kZero;
  // On an open contour a start at either end leaves only one way to go, so the direction is asked
  // for only on a closed contour or at an inner start.
  if (apart && near_point(r.s.px, r.s.py, a0->x, a0->y)) r.p.Curse = 1;
  else if (apart && near_point(r.s.px, r.s.py, a1->x, a1->y)) r.p.Curse = -1;
  else {
    r.p.Curse = AskSignWithMark(kQuestionDirection, false, r.s.px, r.s.py, r.s.ny, -r.s.nx);
    if (r.p.Curse == 0) return false;
  }
  if (!pick_end(r, kPromptEnd, &r.r)) return false;
  if (near_point(r.r.x, r.r.y, r.s.x, r.s.y)) r.r = r.s;
  r.sameEnds = near_point(r.s.px, r.s.py, r.r.px, r.r.py) && !apart;
  store_picks(r);
  FreeBCntBuilder();
  // The last argument is set for Side 1, the same case in which file_picks turns the list it has
  // read and MillContEqw_Generate negates Curse.
  if (!BuildBCntBetweenPoints(r.copy, r.copy->start, r.copy->end, 1, r.p.Side == 1 ? 1 : 0)) return false;
  r.list = TakeBCntBuilderList();
  return r.list != nullptr;
}

// The drawing's settings, its changed flag, the engine tolerances and the
// current detail, kept while a detail file is read beside the drawing:
// reading a file sets them from the file.
struct DetailReadScope {
  Settings2D settings = settings2d();
  std::string created = detail_creation_date();
  int changed = detail_changed();
  EngineTolerances2D engine = engine_tolerances_2d();
  Detail* current = current_detail();
  DisplayLock2D lock;
  // Members are destroyed after this body, so the display lock is held until the settings, the
  // date, the tolerances and the current detail are back.
  ~DetailReadScope() {
    settings2d() = settings;
    set_detail_creation_date(created.c_str());
    set_detail_changed(changed);
    set_engine_tolerances_2d(engine.tolerance, engine.far);
    set_current_detail(current);
  }
};

// The machining contours of every object of a detail file, read into a
// detail of its own; null when the file cannot be read or gives none.
BCnt* contours_of_file(const char* fileName, int exact = 1, int closedOnly = 0) {
  // keep leaves scope after free_block(tmp), so the former detail is made current again once the
  // temporary one is gone.
  DetailReadScope keep;
  Detail* tmp = create_detail("tmp");
  if (!tmp) return nullptr;
  new_detail(tmp);
  BCnt* list = nullptr;
  if (read_detail(tmp, fileName, 0)) {
    ObjectList2D* objects = ListAllObjects2D(tmp);
    FreeBCntBuilder();
    BuildBCnts(objects, exact, closedOnly);
    list = TakeBCntBuilderList();
    FreeSelection2D(&objects);
  }
  free_block(tmp);
  return list;
}

// The picked contour (with its members) or element alone marked and
// written as a detail file; true when written.
bool write_picked_object(const ObjectRef2D& picked, const char* fileName) {
  Detail* d = current_detail();
  RenumberDetailEntities(d, 0);
  if (picked.kind == kKindContour) {
    auto* c = static_cast<Contour2D*>(picked.object);
    c->selected = 1;
    for (ContourLink* l = c->first; l; l = l->next)
      if (l->element) l->element->selected = 1;
  } else {
    static_cast<Element2D*>(picked.object)->selected = 1;
  }
  const bool written = write_detail_selection(d, fileName) == 0;
  RenumberDetailEntities(d, 0);
  return written;
}

// The offset of the contour list; 0, or the message shown.
int offset_contours(EqwRun& r) {
  // A cutter of 10 with an allowance of 0.5 gives 5.5; with bNoEqw the allowance alone counts, so
  // 0.5. A negative allowance can take the sum below zero, and it is then held at 0.
  double distance = r.p.bNoEqw ? r.p.Allowance : r.d / 2 + r.p.Allowance;
  const double second = r.p.bNoEqw ? 0 : r.p.Allowance;
  if (distance < 0) distance = 0;
  zor::contour::StoreOffsetSettings(
      {.distance = distance,
       .step = second,
       .mode = static_cast<zor::contour::Mode>(-(r.p.Curse * r.p.Side)),
       .levels = 0,
       .corners = zor::contour::CornerAngles(kCornerAngleA, kCornerAngleB)});
  UpdateBCnt(r.list);
  // The offset is made from a chain that begins nearest to the start pick. The restart can change
  // the first element, so the list is updated again after it.
  RestartAtNearestPoint(r.s.px, r.s.py, &r.list->first);
  UpdateBCnt(r.list);
  const double tol = tol2d();
  int result = 0;
  {
    EngineToleranceScope scope(0.01 * tol, tol);
    result = OffsetContours(0, 0.01 * tol, &r.list, &r.offsets);
  }
  if (result == kOffsetCancelled) return error_message2d(kMsgEsc), 1;
  if (result != 0 || !r.offsets) return error_message2d(kMsgOffsetFailed), 1;
  return 0;
}

struct Nearest {
  BCnt* contour = nullptr;
  double pos = 0;
};

Nearest nearest_to(BCnt* list, double x, double y) {
  Nearest n;
  double best = 0;
  for (BCnt* c = list; c; c = c->next) {
    double d = 0, px = 0, py = 0, pos = 0;
    BCntElement* e = nullptr;
    NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, &e);
    // best begins at 0, so the first contour is taken without comparing; later ones must be
    // strictly nearer. An empty list leaves contour null.
    if (!n.contour || d < best) n = {c, pos}, best = d;
  }
  return n;
}

BCnt* whole_contour(EqwRun& r, double x, double y) {
  BCnt* c = NearestRestartedBCnt(r.offsets, x, y);
  BCnt* copy = nullptr;
  if (!c || CloneBCntList(c, &copy) || !copy) return nullptr;
  // The clone also holds the contours that follow c, and they are dropped here. A copy is needed
  // because EqwRun frees both offsets and final.
  FreeBCntList(&copy->next);
  if (r.p.Curse == -1) UpdateReversedBCnt(copy, nullptr, nullptr);
  return copy;
}

// The stretch of one offset contour between the start and the end.
BCnt* stretch(EqwRun& r, const Nearest& a, const Nearest& b) {
  const BCnt* c = a.contour;
  BCntElement* chain = nullptr;
  const double tp = a.pos, tq = b.pos;
  int failed = 0;
  if (!c->closed) {
    // An open contour cannot be run past its end. With Curse 1, a start at 5 and an end at 2, the
    // stretch goes from 5 to the contour's end; with Curse -1 it is cut from 2 to 5 and reversed
    // below.
    if (r.p.Curse == 1) failed = CutBCntBetween(c, tp, tp <= tq ? tq : 3.4028234663852886e38, &chain);
    else failed = CutBCntBetween(c, tp <= tq ? 0 : tq, tp, &chain);
  } else if ((r.p.Curse == 1) == (tp <= tq)) {
    failed = CutBCntBetween(c, std::min(tp, tq), std::max(tp, tq), &chain);
  } else {
    BCntElement* tail = nullptr;
    // The way from start to end passes the seam here, so two pieces are joined. With Curse 1, a
    // start at 8 and an end at 3, these are 8 to the contour's end and 0 to 3. Curse -1 with a
    // start at 3 and an end at 8 cuts the same pieces and reverses them below.
    failed = CutBCntBetween(c, std::max(tp, tq), 3.4028234663852886e38, &chain) ||
             CutBCntBetween(c, 0, std::min(tp, tq), &tail);
    AppendElementChain(&chain, tail);
  }
  BCnt* out = nullptr;
  if (failed || !chain || AddBCnt(&out, 0, chain, nullptr, 0)) {
    FreeBCntElements(&chain);
    return nullptr;
  }
  if (r.p.Curse == -1) UpdateReversedBCnt(out, nullptr, nullptr);
  else UpdateBCnt(out);
  return out;
}

BCnt* final_contour(EqwRun& r) {
  if (r.sameEnds) return whole_contour(r, r.s.px, r.s.py);
  const Nearest a = nearest_to(r.offsets, r.s.px, r.s.py);
  const Nearest b = nearest_to(r.offsets, r.r.px, r.r.py);
  // No stretch can join picks that fall on different offset contours, so the one nearest to the
  // start is taken whole and the end pick becomes the start pick.
  if (a.contour != b.contour) {
    r.r = r.s;
    return whole_contour(r, r.s.px, r.s.py);
  }
  return stretch(r, a, b);
}

bool write_header(const EqwRun& r, const Freza5Record& cutter) {
  if (!CreateMillingToolpath(cutter)) return false;
  WriteToolpathValue1006(r.p.Allowance);
  return true;
}

// The lead-in turned by the opening angle when it runs along the
// contour's tangent, unless the turned lead would cross the path.
double opening(const EqwRun& r, double sx, double sy, double ax, double ay, double tx, double ty, double sign) {
  const double a = r.p.OpeningArc * 0.017453292519943;
  const double len = std::hypot(sx - ax, sy - ay);
  if (a <= tol2d() || len < kZero) return 0;
  // c is the cosine between the lead and the tangent, so only a lead within about 8 degrees of the
  // tangent line is turned. kZero in the divisor covers a contour of one element, whose tangent is
  // (0, 0): c is then 0 and the lead stays as it is.
  const double c = ((sx - ax) * tx + (sy - ay) * ty) / (len * std::hypot(tx, ty) + kZero);
  if (std::fabs(c) <= 0.99) return 0;
  const double angle = (c > 0 ? a : -a) * sign;
  const double g = std::atan2(ay - sy, ax - sx);
  const double o = r.p.bNoEqw ? r.p.Allowance : r.d / 2 + r.p.Allowance;
  // The trial lead stops short of the contour by the offset: a lead of 20 with an offset of 5.5 is
  // tested over 14.5.
  const double x = sx + (len - o) * std::cos(g + angle), y = sy + (len - o) * std::sin(g + angle);
  return SegmentCrossesElements(sx, sy, x, y, r.final->first) == 1 ? 0 : angle;
}

int write_passes(EqwRun& r) {
  const BCntElement* first = r.final->first;
  const BCntElement* last = r.final->last ? r.final->last : first;
  while (last->next) last = last->next;
  EquidistantEnds e;
  e.sx = r.s.x, e.sy = r.s.y, e.rx = r.r.x, e.ry = r.r.y;
  e.ax = r.p.Ep_x1, e.ay = r.p.Ep_y1, e.bx = r.p.Rp_x1, e.by = r.p.Rp_y1;
  const double tx = first->next ? first->next->x - first->x : 0, ty = first->next ? first->next->y - first->y : 0;
  const double ux = last->prev ? last->x - last->prev->x : 0, uy = last->prev ? last->y - last->prev->y : 0;
  e.startAngle = opening(r, e.sx, e.sy, first->x, first->y, tx, ty, 1);
  e.endAngle = opening(r, e.rx, e.ry, last->x, last->y, ux, uy, -1);
  e.correction = r.p.Correction + 1;
  e.entryType = r.p.EntryType;
  e.wx = r.p.Wp_x, e.wy = r.p.Wp_y;
  const double half = r.d / 2;
  // A pick closer to the contour than the cutter's radius less the tolerance counts as near: with
  // a diameter of 10, a distance of 4 does and 5 does not.
  e.startNear = r.p.bNoEqw || std::hypot(r.s.x - r.s.px, r.s.y - r.s.py) < half - tol2d() ? 1 : 0;
  e.endNear = r.p.bNoEqw || std::hypot(r.r.x - r.r.px, r.r.y - r.r.py) < half - tol2d() ? 1 : 0;
  e.approach = r.p.bApproach;
  return WriteEquidistantPasses(r.final, e);
}

// The contours of the stored picks' detail file, the first turned for
// the side, and the picks taken back from the block.
bool file_picks(EqwRun& r, const char* fileName) {
  // Mode 0 with a file name only reads the file, so the empty cutter record is not used.
  r.list = MillContEqw_PickContour(&r.p, Freza5Record{}, 0, fileName);
  if (!r.list) return false;
  if (r.p.Side == 1) UpdateReversedBCnt(r.list, nullptr, nullptr);
  picks_from_params(r);
  r.sameEnds = r.list->closed && near_point(r.s.x, r.s.y, r.r.x, r.r.y);
  return true;
}

}  // namespace

BCnt* ContoursOfDetailFile(const char* fileName, int exact, int closedOnly) {
  return contours_of_file(fileName, exact, closedOnly);
}

// The returned list belongs to the caller. The file is read only for mode 0 with a name; otherwise
// the user is asked, and *params changes only once the picks have succeeded. With kEqwPickStore a
// failed write gives null although *params already holds the new picks.
BCnt* MillContEqw_PickContour(MillContEqwParams* params, const Freza5Record& cutter, int mode,
                              const char* fileName) {
  const bool named = fileName && *fileName;
  if (mode == 0 && named) return contours_of_file(fileName);
  EqwRun r;
  r.p = *params;
  r.d = cutter.Diametr;
  if (!interactive_picks(r)) return nullptr;
  *params = r.p;
  if (mode == kEqwPickStore && named && !write_picked_object(r.picked, fileName)) return nullptr;
  BCnt* list = r.list;
  r.list = nullptr;
  return list;
}

int MillContEqw_Generate(MillContEqwParams params, Freza5Record cutter, const char* fileName) {
  EndCommand2D();
  EqwRun r;
  r.p = params;
  SetMillToolFromCutter2D(cutter);
  r.d = DetailMillTool2D().diameter;
  set_detail_changed(1);
  const bool picked = fileName && *fileName ? file_picks(r, fileName) : interactive_picks(r);
  if (!picked || offset_contours(r)) return 0;
  // This must follow offset_contours, which needs Curse and Side as picked, and precede
  // final_contour, which reads Curse against the turned list. params came by value, so the
  // caller's block is unchanged.
  if (r.p.Side == 1) r.p.Curse = -r.p.Curse;
  r.final = final_contour(r);
  if (!r.final || !r.final->first) return error_message2d(kMsgOffsetFailed), 0;
  if (!write_header(r, cutter)) return 0;
  const int written = write_passes(r);
  // Closing stands first in the test, so it happens whatever write_passes returned, and the file
  // is closed before it is removed.
  if (CloseTextToolpath() != 0 || written != 0) {
    std::remove(kWorkToolpath);
    return 0;
  }
  return 1;
}

}  // namespace zor2d

using namespace zor2d;

extern "C" int MillContEqwCommand(int) {
  MillContEqwParams p = DefaultMillContEqwParams();
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  LoadMillContEqwParams(&p, &cutter);
  if (EqwContourMillDialog(GethWndGW(), &p, &cutter) < 1) return 0;
  // Stored before the run, so the dialogue's entries are kept even when the picking is cancelled.
  StoreMillContEqwParams(&p, &cutter);
  const int result = MillContEqw_Generate(p, cutter, nullptr);
  RedrawDetail();
  return result;
}
