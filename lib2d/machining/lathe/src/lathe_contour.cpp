// Lathe contour finishing: the picked part profile as the path of the
// insert, its nose radius and allowance compensated when asked, with an
// optional approach from a start point and retract to an end point.
#include <cstdio>

#include "base/input_wait.h"
#include "base/messages.h"
#include "contour/alloc.h"
#include "contour_utility_run.h"
#include "lib2d/context2d.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/lathe_cutter.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kPartKinds = 30, kDirectionQuestion = 77, kStartPrompt = 43, kEndPrompt = 44;
constexpr int kArrowColour = 14, kNotWritten = 801;

// The finishing settings of the dialog; they last for the program run.
struct LatheContourSettings {
  int flag1202 = 0, choice4 = 0, compensation = 0;
  double allowance = 0;
};
LatheContourSettings& settings() {
  return session_context2d().parts.get<LatheContourSettings>();
}

// The direction question over the contour's arrows: 1 accepted, 0
// cancelled; each other answer reverses the contour and the side.
int settle_direction(const ObjectRef2D& pick, int* side) {
  for (;;) {
    ShowContourDirection2D(&pick, kArrowColour);
    const int answer = get_alternative_u2d(kDirectionQuestion, 0, 1, 1);
    ShowContourDirection2D(&pick, 0);
    if (answer < 0) return 0;
    if (answer == 1) return 1;
    *side = -*side;
    reverse_object(&pick);
  }
}

// An optional point: 1 given, 0 none, -1 cancelled.
int optional_point(int prompt, double* x, double* y) {
  const int r = pick_point(prompt, x, y);
  if (r == 1) AddTempPoint2D(*x, *y);
  return r == 1 ? 1 : r == 0 ? 0 : -1;
}

// The path along the profile: the nose-centre path moved to the reference
// point when compensated, else the profile itself.
bool profile_path(const LatheTool& t, const BCntElement* profile, int side, PathElementChain* out) {
  if (settings().compensation != 1) {
    *out = PathChainFromBCnt(profile);
    return !out->empty();
  }
  return LatheReferencePath(t, profile, side, settings().allowance, out);
}

// The picks of the part, its side and direction and the two optional
// points; false when cancelled.
bool picked_path(const LatheTool& t, PathElementChain* chain) {
  ObjectRef2D pick{};
  if (PickObject2D(0, kPartKinds, &pick) < 1) return false;
  int side = 1;
  if (settings().compensation == 1 && ChooseSide2D(&pick, &side) != 1) return false;
  if (!settle_direction(pick, &side)) return false;
  double start[2], end[2];
  const int has_start = optional_point(kStartPrompt, &start[0], &start[1]);
  if (has_start < 0) return false;
  const int has_end = optional_point(kEndPrompt, &end[0], &end[1]);
  if (has_end < 0) return false;
  ObjectList2D node{nullptr, &pick, 0};
  BCnt* built = BuildPickedBCnts(&node, 0);
  const bool made = built && profile_path(t, built->first, side, chain);
  FreeBCntList(&built);
  if (!made) return false;
  MarkLathePath(*chain, has_start ? start : nullptr, has_end ? end : nullptr);
  return true;
}

int write_contour_path(const LatheTool& t, const PathElementChain& chain, int value) {
  CloseBinaryToolpath();
  int r = CreateBinaryToolpath(kWorkToolpath, kBinaryKindLatheContour, 0);
  if (!r) r = WriteLatheCutterRecord(t);
  if (!r) r = WriteBinaryRecord34(settings().flag1202, settings().choice4);
  if (!r) r = WriteBinaryContourRecord(0, 0, 0, chain);
  if (!r && value != 0) r = WriteBinaryElementChain(1, chain);
  if (CloseBinaryToolpath() != kBinaryOk) r = kBinaryIoError;
  if (!r) return 1;
  std::remove(kWorkToolpath);
  error_message2d(kNotWritten, kWorkToolpath);
  return 0;
}

// The stored toolpath's cutter, settings and, when asked, its part
// contour; false when a record cannot be read.
bool read_stored(const char* name, LatheTool* t, bool contour, PathElementChain* chain, int* value) {
  struct Closer {
    ~Closer() { CloseBinaryReader(); }
  } closer;
  if (OpenBinaryToolpath(name) != kBinaryOk || ReadLatheCutterRecord(t) != kBinaryOk) return false;
  if (ReadBinaryRecord34(&settings().flag1202, &settings().choice4) != kBinaryOk) return false;
  *value = settings().choice4;
  int w1 = 0, w2 = 0;
  return !contour || ReadBinaryContourRecord(1, 0, &w1, &w2, chain) == kBinaryOk;
}

}  // namespace

bool LatheReferencePath(const LatheTool& t, const BCntElement* profile, int side, double allowance,
                        PathElementChain* out) {
  const double tol = get_Zor_epsilon_2d();
  LatheCutterRecord record;
  record.profile = const_cast<BCntElement*>(profile);
  record.angleA = t.A1, record.angleB = t.A2;
  record.offset = allowance + (t.R < tol ? 0.1 * tol : t.R);
  record.orientation = LatheInsertCase(t);
  record.side = -side;
  BCntElement* path = SetupLatheCutter(&record);
  double dx = 0, dy = 0;
  LatheTipShifts(t, &dx, &dy);
  ShiftElementChain(path, dx, dy);
  *out = PathChainFromBCnt(path);
  FreeBCntElementChain(path);
  return !out->empty();
}

void MarkLathePath(PathElementChain& chain, const double* start, const double* end) {
  for (size_t i = 0; i < chain.size(); ++i) {
    chain[i].id = i == 0 ? kLatheStartId : kLathePartId;
    if (chain[i].kind != 2) chain[i].arc_mark = 0;
  }
  if (start) {
    chain.front().kind = 1, chain.front().id = kLatheApproachId;
    PathElement s;
    s.kind = 0, s.id = kLatheStartId, s.x = start[0], s.y = start[1];
    chain.insert(chain.begin(), s);
  }
  if (end) {
    PathElement e;
    e.kind = 1, e.id = kLatheApproachId, e.x = end[0], e.y = end[1];
    chain.push_back(e);
  }
}

void ShiftElementChain(BCntElement* first, double dx, double dy) {
  for (BCntElement* e = first; e; e = e->next) {
    e->x += dx, e->y += dy;
    e->cx += dx, e->cy += dy;
  }
}

int LatheContourRun(const char* name, bool skip_cutter, bool skip_dialog, bool from_file) {
  LatheTool& t = lathe_tool();
  PathElementChain chain;
  int value = 1;
  if (name && !read_stored(name, &t, from_file, &chain, &value)) return 0;
  if (!skip_cutter &&
      LatheCutterDialog(&t.Number, 0, &t.Group, &t.Side, &t.Shape, &t.A1, &t.A2, &t.R, &t.S, &t.Dx, &t.Dy) < 1)
    return 0;
  LatheContourSettings& s = settings();
  if (!skip_dialog && LatheContourDialog(&s.flag1202, &s.choice4, &s.compensation, &s.allowance) == 0) return 0;
  if (!(name && from_file)) {
    if (!picked_path(t, &chain)) return 0;
    value = 1;
  }
  // A path that came to nothing writes nothing, and so nothing is kept.
  if (chain.empty()) return 0;
  return write_contour_path(t, chain, value) ? value : 0;
}

}  // namespace zor2d

extern "C" int LatheContourCommand(int) { return zor2d::LatheContourRun(nullptr, false, false, false); }
