// What a pass run keeps of its samples: the thinning run, the section
// buffer, the floor clamp and top clip of a finished section and the
// pieces handed to the result lists.
#include <cmath>
#include <new>
#include <utility>

#include "mesh/plan_geometry.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "pass_run.h"

namespace zor::mesh {

namespace {

// Room for one more entry: an array whose entries in use have reached its
// capacity minus 20 grows to that count plus 100, keeping its contents.
bool Reserve(Item32Array& items, PointArray& points, int inUse) {
  if (inUse >= items.count - 20 && Item32ArrayResize(items, inUse + 100) != 0) return false;
  if (inUse >= points.count - 20 && PointArrayGrow(points, inUse + 100) != 0) return false;
  return true;
}

bool Push(Item32Array& items, PointArray& points, int* inUse, const Item32& item, const MeshPoint& contact) {
  if (!Reserve(items, points, *inUse)) return false;
  items.data[*inUse] = item;
  points.data[*inUse] = contact;
  ++*inUse;
  return true;
}

bool PushSection(PassRun& r, Item32 item, double lift, const MeshPoint& contact) {
  item.z += lift;
  return Push(*r.work.section, *r.work.sectionContacts, &r.sectionCount, item, contact);
}

bool PushResult(PassRun& r, const Item32& item, const MeshPoint& contact) {
  return Push(*r.work.results, *r.work.resultContacts, r.work.resultCount, item, contact);
}

// The point of p-q (and of its contacts) at height level.
void Crossing(const Item32& p, const Item32& q, const MeshPoint& cp, const MeshPoint& cq, double level, Item32* x,
              MeshPoint* cx) {
  const double f = (level - p.z) / (q.z - p.z);
  *x = Item32{p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), level, p.t + f * (q.t - p.t)};
  *cx = MeshPoint{cp.x + f * (cq.x - cp.x), cp.y + f * (cq.y - cp.y), cp.z + f * (cq.z - cp.z)};
}

// The largest 3D distance of the run's points before its last from the
// segment anchor -> last point.
double RunDeviation(const PassRun& r) {
  const Item32* run = r.work.run->data;
  const Item32& a = r.anchor;
  const Item32& b = run[r.runCount - 1];
  double worst = -1000.0;
  for (int i = 0; i + 1 < r.runCount; ++i) {
    const Item32& p = run[i];
    worst = std::fmax(worst, SegmentDistance3D(a.x, a.y, a.z, b.x, b.y, b.z, p.x, p.y, p.z));
  }
  return worst;
}

// The section's points into PassResults behind the records in use, none
// below the floor, with the point where a segment crosses it in between.
bool FloorClamp(PassRun& r) {
  const double F = r.floorLimit;
  const Item32* sb = r.work.section->data;
  const MeshPoint* sc = r.work.sectionContacts->data;
  for (int i = 0; i < r.sectionCount; ++i) {
    if (i > 0 && ((sb[i - 1].z < F && sb[i].z > F) || (sb[i - 1].z > F && sb[i].z < F))) {
      Item32 x;
      MeshPoint cx;
      Crossing(sb[i - 1], sb[i], sc[i - 1], sc[i], F, &x, &cx);
      if (!PushResult(r, x, cx)) return false;
    }
    Item32 p = sb[i];
    if (p.z < F) p.z = F;
    if (!PushResult(r, p, sc[i])) return false;
  }
  return true;
}

// A piece as points into the captured pieces: 0, or -1 out of memory.
int CapturePiece(PassRun& r, const Item32* res, const MeshPoint* con, int count) {
  try {
    PassPiece piece;
    if (r.guide == kGuideSpace) {
      piece.positions = {MeshPoint{res[0].x, res[0].y, res[0].z},
                         MeshPoint{res[count - 1].x, res[count - 1].y, res[count - 1].z}};
    } else {
      piece.positions.resize(2 * static_cast<std::size_t>(count));
      piece.seconds.resize(piece.positions.size());
      const int k = PiecePoints(res, con, count, r.flags.outputMode, piece.positions.data(), piece.seconds.data());
      piece.positions.resize(static_cast<std::size_t>(k));
      piece.seconds.resize(static_cast<std::size_t>(k));
    }
    r.capture->push_back(std::move(piece));
  } catch (const std::bad_alloc&) {
    r.capture->clear();
    return -1;
  }
  return 0;
}

// A piece of count records from the results[from] into the result lists.
int EmitPiece(PassRun& r, int from, int count) {
  if (count < 2) return 0;
  MachiningState& s = r.s;
  const Item32* res = r.work.results->data + from;
  const MeshPoint* con = r.work.resultContacts->data + from;
  if (r.capture) return CapturePiece(r, res, con, count);
  if (r.guide == kGuideSpace)
    return KeepSegment(r, MeshPoint{res[0].x, res[0].y, res[0].z},
                       MeshPoint{res[count - 1].x, res[count - 1].y, res[count - 1].z});
  Obj3D* positions = nullptr;
  Obj3D* normals = nullptr;
  if (EmitPassPolylines(res, con, count, &positions, &normals) != 0) positions = nullptr;
  bool kept = positions && EntList_Prepend(&s.PassPolylines, positions);
  if (!kept) {
    Obj3D_Delete(positions);
    Obj3D_Delete(normals);
  }
  if (kept && normals) {
    kept = EntList_Prepend(&s.PassNormals, normals) != 0;
    if (!kept) Obj3D_Delete(normals);
  }
  if (kept) return 0;
  // A pass with a piece missing would mislead the caller: nothing of the
  // run is kept, in the lists or in the model.
  DropResults(r);
  return -1;
}

// Cuts the section's records at the upper limit and emits the pieces; the
// records of earlier sections are final already.
int TopClip(PassRun& r) {
  const double U = r.flags.clipAtTop ? r.s.HighestResult : 1e12;
  Item32Array& results = *r.work.results;
  PointArray& resultContacts = *r.work.resultContacts;
  int& resultCount = *r.work.resultCount;
  Item32Array& section = *r.work.section;
  PointArray& sectionContacts = *r.work.sectionContacts;
  const int first = r.firstUnemitted;
  const int n = resultCount - first;
  if (n > section.count && Item32ArrayResize(section, n + 100) != 0) return -1;
  if (n > sectionContacts.count && PointArrayGrow(sectionContacts, n + 100) != 0) return -1;
  Item32* src = section.data;
  MeshPoint* srcContacts = sectionContacts.data;
  for (int i = 0; i < n; ++i) {
    src[i] = results.data[first + i];
    srcContacts[i] = resultContacts.data[first + i];
  }
  resultCount = first;
  int pieceStart = first, written = -1;
  auto write = [&](const Item32& p, const MeshPoint& c) { return PushResult(r, p, c); };
  for (int i = 0; i + 1 < n; ++i) {
    const Item32 &p = src[i], &q = src[i + 1];
    const bool pIn = p.z <= U, qIn = q.z <= U;
    if (!pIn && !qIn) continue;
    if (pIn && written != i && !write(p, srcContacts[i])) return -1;
    if (pIn && qIn) {
      if (!write(q, srcContacts[i + 1])) return -1;
      written = i + 1;
      continue;
    }
    Item32 x;
    MeshPoint cx;
    Crossing(p, q, srcContacts[i], srcContacts[i + 1], U, &x, &cx);
    if (!write(x, cx)) return -1;
    if (pIn) {
      // Rising through the limit: the piece ends at it.
      written = i;
      if (EmitPiece(r, pieceStart, resultCount - pieceStart) != 0) return -1;
      pieceStart = resultCount;
    } else {
      if (!write(q, srcContacts[i + 1])) return -1;
      written = i + 1;
    }
  }
  if (n == 1 && src[0].z <= U && !write(src[0], srcContacts[0])) return -1;
  if (EmitPiece(r, pieceStart, resultCount - pieceStart) != 0) return -1;
  r.firstUnemitted = resultCount;
  return 0;
}

}  // namespace

void DropResults(PassRun& r) {
  if (r.capture)
    r.capture->clear();
  else
    DropResults(r.s);
}

void DropResults(MachiningState& s) {
  for (EntListNode** list : {&s.PassPolylines, &s.PassNormals}) {
    for (EntListNode* node = *list; node; node = node->next) Obj3D_Delete(node->entity);
    EntList_Free(list);
  }
}

int KeepSegment(PassRun& r, const MeshPoint& a, const MeshPoint& b) {
  if (r.capture) {
    try {
      r.capture->push_back(PassPiece{{a, b}, {}});
      return 0;
    } catch (const std::bad_alloc&) {
      r.capture->clear();
      return -1;
    }
  }
  MachiningState& s = r.s;
  const MeshPoint ends[2] = {a, b};
  Obj3D* line = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(ends), 2);
  if (line && EntList_Prepend(&s.PassPolylines, line)) return 0;
  Obj3D_Delete(line);
  DropResults(r);
  return -1;
}

int RecordSample(PassRun& r) {
  MachiningState& s = r.s;
  const bool onModel = r.guide == kGuideSpace ? r.found && r.z <= r.line + r.rise : s.PassOption != 0 || r.found;
  if (!onModel) {
    // The second engine ends a stretch where the cutter would sink too.
    const bool leaves = r.guide == kGuideSpace || !r.found;
    return leaves && r.runCount != kNoRun ? 1 : 0;
  }
  const Item32 point{r.x, r.y, r.guide == kGuideSpace ? r.line : r.z, r.t};
  if (r.runCount == kNoRun) {
    if (!PushSection(r, point, r.lift, r.contact)) return -1;
    r.anchor = point;
    r.runCount = 0;
    return 0;
  }
  Item32Array& run = *r.work.run;
  PointArray& runContacts = *r.work.runContacts;
  if (!Push(run, runContacts, &r.runCount, point, r.contact)) return -1;
  if (r.runCount < 2) return 0;
  const double worst = r.flags.simplify ? RunDeviation(r) : 1e12;
  if (worst > s.Accuracy / 2.0 || r.chord <= s.ProfileStepTol || r.h <= s.MinStep) {
    // The last point but one is kept and starts the next stretch.
    const int k = r.runCount - 2;
    if (!PushSection(r, run.data[k], r.lift, runContacts.data[k])) return -1;
    r.anchor = run.data[k];
    run.data[0] = run.data[k + 1];
    runContacts.data[0] = runContacts.data[k + 1];
    r.runCount = 1;
  }
  return 0;
}

int EndSection(PassRun& r) {
  if (r.runCount > 0) {
    const int last = r.runCount - 1;
    if (!PushSection(r, r.work.run->data[last], r.lift, r.work.runContacts->data[last])) return -1;
  }
  r.runCount = kNoRun;
  // A single point makes no piece.
  if (r.sectionCount < 2) {
    r.sectionCount = 0;
    return 0;
  }
  const bool clamped = FloorClamp(r);
  r.sectionCount = 0;
  if (!clamped) return -1;
  return TopClip(r);
}

}  // namespace zor::mesh
