// Lathe roughing: the zone between a picked stock contour and the picked
// part profile cut in passes from a picked start point, written with the
// cutter, the settings and both contours as a binary toolpath.
#include <cmath>
#include <cstdio>

#include "base/messages.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour_utility_run.h"
#include "lib2d/context2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/detail.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/lathe_cutter.h"
#include "lib2d/machining/lathe_rough_passes.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kPartPrompt = 480, kStockPrompt = 479, kStartPrompt = 43;
constexpr int kPartKinds = 30, kStockKinds = 16;
constexpr int kNoMemory = 201, kCancelled = 702, kNotWritten = 801, kFailed = 815, kNoZone = 816,
              kPairs = 817, kFollowing = 818;

// The roughing values of the dialog, numbered as the dialog numbers them;
// they last for the program run.
struct RoughSettings {
  // WriteRoughing hands these on as the pass angle (v1), depth (v2), lift angle (v8), allowance
  // (v9) and overrun (v10); v12 goes to LatheReferencePath and is not stored in the toolpath.
  double v1 = 0, v2 = 1, v8 = 90, v9 = 0.5, v10 = 1, v12 = 0;
  // r4, r5, r6 and r7 are stored with the toolpath, in that order. r3, r11 and c13 are not, so a
  // stored toolpath cannot bring them back.
  int r3 = 0, r4 = 0, r5 = 0, r6 = 3, r7 = 0, r11 = 0, c13 = 0;
};
RoughSettings& settings() {
  return session_context2d().parts.get<RoughSettings>();
}

// Everything here stays in drawing coordinates, also for the rotated pass directions;
// WriteRoughing turns the start point when it fills the generator's input.
struct RoughContours {
  PathElementChain part, stock;
  double start[2] = {0, 0};
};

// The machining contour of a drawing contour, as a chain of its own (the
// builder is left empty); null when nothing could be built.
BCnt* BuildChainOf(Contour2D* contour) {
  ObjectRef2D ref{};
  ref.kind = kKindContour, ref.object = contour;
  ObjectList2D node{nullptr, &ref, 0};
  // The builder is shared state, so it is emptied before use. Otherwise CopyFirstContourChain
  // could pick up a contour left by an earlier caller.
  FreeBCntBuilder();
  BuildBCnts(&node, 1, 0);
  BCntElement* first = nullptr;
  const int copied = CopyFirstContourChain(&first);
  // The closed flag has to be read before the builder is freed, since the copied chain does not
  // carry it.
  const bool closed = bcnt_builder().head && bcnt_builder().head->closed;
  FreeBCntBuilder();
  BCnt* list = nullptr;
  // An empty builder still counts as a successful copy, so the null test on first is needed as
  // well. Until AddBCnt succeeds the elements belong to this function and are freed here.
  if (!copied || !first || AddBCnt(&list, 0, first, LastElement(first), 0) != 0) {
    FreeBCntElements(&first);
    return nullptr;
  }
  list->closed = closed;
  UpdateBCnt(list);
  return list;
}

// The part and the stock as copies split at each other's crossings, so
// that the two share the ends of the zone between them; the drawing keeps
// its contours as they were.
bool BuildPartAndStock(const ObjectRef2D& part, const ObjectRef2D& stock, BCnt** partList, BCnt** stockList) {
  Contour2D* wrapper = nullptr;
  Contour2D* partContour = static_cast<Contour2D*>(part.object);
  if (part.kind != kKindContour) {
    // A single picked element is wrapped in a temporary contour, so that the copying and crossing
    // below have to deal with contours alone.
    wrapper = new_contour();
    if (!wrapper || !add_contour_element(wrapper, static_cast<Element2D*>(part.object))) {
      if (wrapper) dissolve_contour(wrapper);
      return false;
    }
    partContour = wrapper;
  }
  Contour2D* partCopy = copy_contour_transformed(partContour);
  Contour2D* stockCopy = partCopy ? copy_contour_transformed(static_cast<Contour2D*>(stock.object)) : nullptr;
  // The wrapper goes as soon as the copy exists and before the failure test, so that neither
  // outcome leaves it in the drawing.
  if (wrapper) dissolve_contour(wrapper);
  if (!partCopy || !stockCopy) {
    if (partCopy) delete_contour(partCopy);
    error_message2d(kFailed);
    return false;
  }
  intersect_contour_members(partCopy, stockCopy);
  *partList = BuildChainOf(partCopy);
  *stockList = BuildChainOf(stockCopy);
  delete_contour(partCopy);
  delete_contour(stockCopy);
  // The caller gets both lists or neither: when one cannot be built, the other is freed here.
  if (*partList && *stockList) return true;
  FreeBCntList(partList);
  FreeBCntList(stockList);
  return false;
}

// The part chain lengthened past the stock along y (insert cases 2 and 3)
// or along x, so that the passes reach past the profile's ends.
void ExtendPart(const LatheTool& t, double xmin, double ymin, double xmax, double ymax,
                PathElementChain* part) {
  // A chain needs two nodes to have a direction from its first end to its last.
  if (part->size() < 2) return;
  const bool alongY = LatheInsertCase(t) == 2 || LatheInsertCase(t) == 3;
  auto v = [&](const PathElement& e) { return alongY ? e.y : e.x; };
  const double lo = alongY ? ymin : xmin, hi = alongY ? ymax : xmax;
  // Copies, not references, because the insertion at the front below may move the chain's storage.
  const PathElement first = part->front(), last = part->back();
  const bool falling = v(first) > v(last);
  // Each end is carried one unit past the stock on its own side. With the stock from x 0 to 100
  // and a part running from x 80 to 20, the chain is falling, so it gets a new start at 101 and a
  // new end at -1.
  const double to_first = falling ? hi + 1 : lo - 1, to_last = falling ? lo - 1 : hi + 1;
  if (falling ? v(first) < hi : v(first) > lo) {
    PathElement s = first;
    s.kind = 0, s.arc_mark = 0;
    (alongY ? s.y : s.x) = to_first;
    // A node's kind describes the element that ends at it. The old start node was only a start, so
    // it becomes the end of the new straight lead-in.
    part->front().kind = 1, part->front().arc_mark = 0;
    part->insert(part->begin(), s);
  }
  if (falling ? v(last) > lo : v(last) < hi) {
    PathElement e = last;
    e.kind = 1, e.arc_mark = 0;
    (alongY ? e.y : e.x) = to_last;
    part->push_back(e);
  }
}

// The stock takes a vertex where an end of the part lies on it, so that
// the two share the ends of the zone between them.
void SplitStockAtPartEnds(const BCntElement* part, BCnt* stock) {
  const BCntElement* ends[2] = {part, LastElement(const_cast<BCntElement*>(part))};
  for (const BCntElement* end : ends) {
    // The split for the first end changes the chain, so it is brought up to date before the second
    // search measures its position along it.
    UpdateBCnt(stock);
    double dist = 0, px = 0, py = 0, pos = 0;
    BCntElement* e = nullptr;
    NearestPointOnContour(end->x, end->y, stock->first, &dist, &px, &py, &pos, &e);
    // An end that is farther from the stock than the tolerance does not lie on it and makes no
    // vertex.
    if (!e || dist >= get_Zor_epsilon_2d()) continue;
    BCntElement* vertex = nullptr;
    // The new vertex takes the exact coordinates of the part's end, so the two contours agree
    // there without a rounding difference.
    if (SplitElementsAtLength(pos, stock->first, &vertex) == 0 && vertex)
      vertex->x = end->x, vertex->y = end->y;
  }
  UpdateBCnt(stock);
}

// The stock restarted at its corner nearest the insert.
void PrepareStock(const LatheTool& t, BCnt* stock, double ext[4]) {
  NormalizeElements(stock->first);
  UpdateBCnt(stock);
  ElementsExtents(stock->first, &ext[0], &ext[1], &ext[2], &ext[3]);
  // Side 1 takes the right edge of the extents and Group 1 the top. For a stock from (0, 0) to
  // (100, 40), both together give the corner (100, 40).
  const double cx = t.Side == 1 ? ext[2] : ext[0], cy = t.Group == 1 ? ext[3] : ext[1];
  AddTempPoint2D(cx, cy);
  // Only a closed chain can start elsewhere; an open one has to keep its ends.
  if (stock->closed) RestartAtNearestPoint(cx, cy, &stock->first);
}

// The picks: part, side, stock and start point; false when cancelled.
bool PickedContours(const LatheTool& t, RoughContours* c) {
  RoughSettings& s = settings();
  ObjectRef2D part{}, stock{};
  if (PickObject2D(kPartPrompt, kPartKinds, &part) < 1) return false;
  int side = 1;
  // The side is asked for only when the part is to be replaced by a reference path; otherwise it
  // stays 1 and is not used.
  if (s.r11 == 1 && ChooseSide2D(&part, &side) != 1) return false;
  if (PickObject2D(kStockPrompt, kStockKinds, &stock) < 1 || stock.kind != kKindContour) return false;
  BCnt* partList = nullptr;
  BCnt* stockList = nullptr;
  if (!BuildPartAndStock(part, stock, &partList, &stockList)) return false;
  SplitStockAtPartEnds(partList->first, stockList);
  bool made = true;
  if (s.r11 == 1) made = LatheReferencePath(t, partList->first, side, s.v12, &c->part);
  else c->part = PathChainFromBCnt(partList->first);
  double ext[4];
  PrepareStock(t, stockList, ext);
  c->stock = PathChainFromBCnt(stockList->first);
  // The path chains now hold the contours, so both lists are freed before the result is tested and
  // the early return below leaves nothing behind.
  FreeBCntList(&partList);
  FreeBCntList(&stockList);
  if (!made || c->part.empty() || c->stock.empty()) return false;
  // This needs the stock's extents, which PrepareStock has filled in above.
  if (s.c13) ExtendPart(t, ext[0], ext[1], ext[2], ext[3], &c->part);
  if (pick_point(kStartPrompt, &c->start[0], &c->start[1]) != 1) return false;
  AddTempPoint2D(c->start[0], c->start[1]);
  return true;
}

// The stored toolpath's cutter, roughing values and, when asked, its part,
// stock and start point; false when a record cannot be read.
struct StoredRoughing {
  LatheTool tool;
  double reals[5] = {0, 0, 0, 0, 0};
  int words[4] = {0, 0, 0, 0};
  RoughContours contours;
};
// The closer's destructor shuts the reader on every return, including those after a failed open or
// a record that cannot be read.
bool ReadStored(const char* name, bool contours, StoredRoughing* out) {
  struct Closer {
    ~Closer() { CloseBinaryReader(); }
  } closer;
  if (OpenBinaryToolpath(name) != kBinaryOk || ReadLatheCutterRecord(&out->tool) != kBinaryOk) return false;
  if (ReadBinaryRecord31(out->reals, out->words) != kBinaryOk) return false;
  if (!contours) return true;
  int w1 = 0, w2 = 0;
  return ReadBinaryContourRecord(1, 0, &w1, &w2, &out->contours.part) == kBinaryOk &&
         ReadBinaryContourRecord(1, 1, &w1, &w2, &out->contours.stock) == kBinaryOk &&
         ReadBinaryRecord41(&out->contours.start[0], &out->contours.start[1]) == kBinaryOk &&
         !out->contours.part.empty() && !out->contours.stock.empty();
}

// The direction code of the pass generator from the first direction.
int PassCase(const LatheTool& t, bool rotated) {
  const int r5 = settings().r5;
  // The directions r5 = 2 and above are chosen by the tool's Side, the others by its Group. For
  // example, r5 = 2 with Side 1 gives 3, while r5 = 0 with Group 1 gives 4.
  if (rotated) return r5 == 2 ? (t.Side == 1 ? 3 : 2) : (t.Side == 1 ? 4 : 1);
  return r5 == 0 ? (t.Group == 1 ? 4 : 1) : (t.Group == 1 ? 3 : 2);
}

void ShowPassFailure(int r) {
  switch (r) {
    case kLatheRoughNoMemory: error_message2d(kNoMemory); break;
    case kLatheRoughCancelled: error_message2d(kCancelled); break;
    case kLatheRoughNoZone: error_message2d(kNoZone); break;
    case 5: error_message2d(kPairs); break;
    case 8:
    case 10: error_message2d(kFollowing); break;
    default: error_message2d(kFailed); break;
  }
}

int WriteRoughing(const LatheTool& t, const RoughContours& c) {
  const RoughSettings& s = settings();
  const double reals[5] = {s.v1, s.v2, s.v8, s.v9, s.v10};
  const int words[4] = {s.r4, s.r5, s.r6, s.r7};
  CloseBinaryToolpath();
  // Each write runs only if all before it succeeded, so r keeps the first error and one test below
  // covers the whole sequence.
  int r = CreateBinaryToolpath(kWorkToolpath, kBinaryKindLatheRoughing, 0);
  if (!r) r = WriteLatheCutterRecord(t);
  if (!r) r = WriteBinaryRecord31(reals, words);
  if (!r) r = WriteBinaryRecord41(c.start[0], c.start[1]);
  if (!r) r = WriteBinaryContourRecord(0, 0, 0, c.part);
  if (!r) r = WriteBinaryContourRecord(0, 1, 0, c.stock);
  if (r) {
    CloseBinaryToolpath();
    std::remove(kWorkToolpath);
    error_message2d(kNotWritten, kWorkToolpath);
    return 0;
  }
  const bool rotated = s.r5 > 1;
  LatheRoughInput in;
  in.rotated = rotated ? 1 : 0;
  in.depth = s.v2, in.passAngle = s.v1, in.liftAngle = s.v8;
  // The start point is given a quarter turn counter-clockwise: (30, 5) becomes (-5, 30). The
  // contours are passed as they are, together with the rotated flag.
  in.startX = rotated ? -c.start[1] : c.start[0];
  in.startY = rotated ? c.start[0] : c.start[1];
  in.allowance = s.v9, in.overrun = s.v10;
  in.direction = PassCase(t, rotated);
  in.endOption = s.r4, in.followMode = s.r7, in.linkOption = s.r3;
  BCntElement* result = nullptr;
  in.result = &result;
  if (PathChainToBCnt(c.stock, &in.stock) != 0 || PathChainToBCnt(c.part, &in.part) != 0) {
    FreeBCntElements(&in.stock);
    CloseBinaryToolpath();
    std::remove(kWorkToolpath);
    error_message2d(kNoMemory);
    return 0;
  }
  const int passes = LatheRoughPasses(in);
  if (passes == 0) r = WriteBinaryElementChain(1, PathChainFromBCnt(result));
  FreeBCntElements(&result);
  // The file is closed whatever the passes returned, and a failure to close counts as a write
  // error.
  if (CloseBinaryToolpath() != kBinaryOk) r = kBinaryIoError;
  if (passes != 0) ShowPassFailure(passes);
  else if (r) error_message2d(kNotWritten, kWorkToolpath);
  // The work file is kept only when the passes were made and everything was written; otherwise it
  // is removed, so no partial toolpath remains.
  if (passes == 0 && !r) return 1;
  std::remove(kWorkToolpath);
  return 0;
}

}  // namespace

int CopyFirstContourChain(BCntElement** out) {
  *out = nullptr;
  const BCnt* head = bcnt_builder().head;
  BCntElement* last = nullptr;
  for (const BCntElement* e = head ? head->first : nullptr; e; e = e->next) {
    // Kind 0 marks the start of a contour, so a second one means that the next contour begins.
    if (e != head->first && e->kind == 0) break;
    const bool arc = e->kind == 2 || e->arcDir != 0;
    if (AddBCntElement(&last, e->id, e->kind, arc ? e->arcDir : 0, e->x, e->y, e->z, arc ? e->cx : 0,
                       arc ? e->cy : 0, arc ? e->radius : 0, 0, 0, 0, 0) != 0) {
      // The output already points at the first copied element, so freeing from there releases the
      // whole partial chain.
      FreeBCntElements(out);
      return 0;
    }
    if (!*out) *out = last;
  }
  return 1;
}

int LatheRoughingRun(const char* name, bool skip_cutter, bool skip_dialog, bool from_file) {
  if (from_file && !name) return 0;
  StoredRoughing stored;
  if (name && !ReadStored(name, from_file, &stored)) return 0;
  LatheTool& t = lathe_tool();
  // The stored cutter replaces the session's cutter before the dialog opens, so the dialog starts
  // from its values.
  if (name) t = stored.tool;
  if (!skip_cutter &&
      LatheCutterDialog(&t.Number, 0, &t.Group, &t.Side, &t.Shape, &t.A1, &t.A2, &t.R, &t.S, &t.Dx, &t.Dy) < 1)
    return 0;
  RoughSettings& s = settings();
  // The defaults depend on the cutter and so follow its dialog. Stored values then overwrite them,
  // except r3, which the toolpath does not hold.
  LatheRoughDefaults(t, &s.r3, &s.r5, &s.r6, &s.r7);
  if (name) {
    s.v1 = stored.reals[0], s.v2 = stored.reals[1], s.v8 = stored.reals[2];
    s.v9 = stored.reals[3], s.v10 = stored.reals[4];
    s.r4 = stored.words[0], s.r5 = stored.words[1], s.r6 = stored.words[2], s.r7 = stored.words[3];
  }
  if (!skip_dialog && LatheRoughDialog(&s.v1, &s.v2, &s.r3, &s.r4, &s.r5, &s.r6, &s.r7, &s.v8, &s.v9, &s.v10,
                                       &s.r11, &s.v12, &s.c13) == 0)
    return 0;
  RoughContours c;
  // A run from the file takes its contours and start point as well; with a name alone, only the
  // cutter and the values are reused and the contours are picked again.
  if (from_file) c = stored.contours;
  else if (!PickedContours(t, &c)) return 0;
  return WriteRoughing(t, c);
}

}  // namespace zor2d

extern "C" int LatheRoughingCommand(int) { return zor2d::LatheRoughingRun(nullptr, false, false, false); }
