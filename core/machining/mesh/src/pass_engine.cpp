// The run of a mesh pass engine: sections of samples along the guide, each
// sample tried with the step control until accepted, then recorded.
#include "grid_scan.h"
#include "mesh/drop_cutter.h"
#include "model/ent_list.h"
#include "mesh/machining_threads.h"
#include "pass_run.h"

namespace zor::mesh {

namespace {

// Step 4: the cutter dropped at the trial's position.
void DropSample(PassRun& r) {
  MachiningState& s = r.s;
  GridDrop drop;
  const int stamp = NextStamp(*r.work.stamp, r.work.stamps, r.work.stampMeshes, s.Model);
  DropOnGridWith(s, r.x, r.y, r.noContact, DropCutterKind{s.CutterD * 0.5, r.work.stamps, stamp, r.work.facetPoints}, drop);
  r.found = drop.found;
  if (r.found) {
    r.touched = true;
    r.z = drop.z;
    r.contact = drop.contact;
    r.now.kind = drop.kind;
    r.now.mesh = drop.mesh;
    r.now.facet = drop.facet;
    r.now.N = ContactNormal(r.x, r.y, r.contact);
    if (s.PassOption == 0 && r.flags.edgeContactCheck == 1 && r.now.kind == kContactBoundary)
      r.found = BoundaryContactCheckWith(*r.work.facetPoints, r.now.mesh, r.now.facet, r.contact.x, r.contact.y,
                                         r.contact.z);
  }
  if (!r.found) {
    // Off the model the normal stays the accepted sample's.
    r.z = r.noContact;
    r.contact = MeshPoint{r.x, r.y, r.noContact};
    r.now.kind = -100;
    r.now.mesh = -1000;
    r.now.facet = -1000;
  }
}

// One sample: trials until the step control accepts one. false on Esc.
bool TakeSample(PassRun& r) {
  ++r.counter;
  r.zp = r.z;
  for (;;) {
    r.dist = r.dist0 + r.h;
    TrialPosition(r);
    DropSample(r);
    if (StopAsked()) return false;
    if (AcceptTrial(r)) return true;
  }
}

// One section from r.dist: samples until the cutter leaves the model with
// a piece open, or the guide ends. 0 done, -1 Esc, -2 a result could not
// be kept.
int RunSection(PassRun& r) {
  r.dist0 = r.dist - r.Hmax;
  r.h = r.Hmax;
  r.counter = 0;
  r.z = r.noContact;
  r.runCount = kNoRun;
  r.sectionCount = 0;
  for (;;) {
    if (!TakeSample(r)) return -1;
    const int recorded = RecordSample(r);
    if (recorded < 0) return -2;
    if (recorded == 0) {
      if (r.counter > 1) GrowStep(r);
      r.dist0 = r.dist;
      if (r.dist < r.L) continue;
    }
    return EndSection(r) == 0 ? 0 : -2;
  }
}

void ReleaseLists(MachiningState& s) {
  EntList_Free(&s.PassPolylines);
  EntList_Free(&s.PassNormals);
}

}  // namespace

PassArrays StateArrays(MachiningState& s) {
  return PassArrays{&s.PassResults, &s.PassResultContacts, &s.PassResultCount, &s.SectionPoints,
                    &s.SectionContacts, &s.RunPoints,       &s.RunContacts,     &s.FacetPoints,
                    s.FacetStamp,       &s.QueryStamp,      s.FacetTableMeshes};
}

PassFlags StateFlags(const MachiningState& s) {
  return PassFlags{s.ClipAtTop, s.EdgeContactCheck, s.SimplifyPasses, s.PassOutputMode};
}

// Steps 1 to 9 once the guide is set up.
int RunPass(PassRun& r) {
  MachiningState& s = r.s;
  r.dist = 0.0;
  *r.work.resultCount = 0;
  r.firstUnemitted = 0;
  for (;;) {
    const int section = RunSection(r);
    if (section == -1) return -1;  // Esc: the pieces emitted stay
    if (section == -2) {
      DropResults(r);
      return -1;
    }
    if (r.dist >= r.L) break;
    r.dist += r.h + r.Hmax;
  }
  if (StopAsked()) return -1;
  if (r.guide != kGuideSpace) return r.L >= 2.0 * s.Accuracy ? 1 : 0;
  const int status = r.L >= 2.0 * s.Accuracy ? 1 : 0;
  const bool kept = r.capture ? !r.capture->empty() : s.PassPolylines != nullptr;
  if (kept) return status;
  if (r.touched) return 0;
  // The cutter never met the model: the whole segment is free.
  return KeepSegment(r, r.spaceA, r.spaceB) == 0 ? status : -1;
}

void SetUpPass(PassRun& r, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, Obj3D* curve, int kind) {
  MachiningState& s = r.s;
  r.noContact = s.FloorZ;
  r.floorLimit = s.LowestResult;
  r.lift = s.Allowance;
  SetUpGuide(r, a, b, c, curve, kind);
}

void SetUpPass2(PassRun& r, const MeshPoint& a, const MeshPoint& b, double rise) {
  MachiningState& s = r.s;
  // Nothing lies that low: every touched facet counts, and the floor
  // clamp never changes a point.
  r.noContact = -2e20;
  r.floorLimit = -1e20;
  r.e0 = s.Allowance + s.Accuracy;
  r.lift = r.e0;
  r.rise = rise;
  r.spaceA = a;
  r.spaceB = b;
  SetUpSpaceGuide(r, a, b);
}

int MeshPassEngine(MeshPoint a, MeshPoint b, MeshPoint c, Obj3D* curve, int guideKind) {
  MachiningState& s = MeshMachining();
  ReleaseLists(s);
  PassRun r(s, StateArrays(s), StateFlags(s));
  SetUpPass(r, a, b, c, curve, guideKind);
  return RunPass(r);
}

int MeshPass2Engine(MeshPoint a, MeshPoint b, double rise) {
  MachiningState& s = MeshMachining();
  ReleaseLists(s);
  PassRun r(s, StateArrays(s), StateFlags(s));
  SetUpPass2(r, a, b, rise);
  return RunPass(r);
}

}  // namespace zor::mesh
