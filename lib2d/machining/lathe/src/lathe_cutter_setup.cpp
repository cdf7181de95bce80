// The lathe cutter set-up: the nose-centre path of an insert along a part
// profile, from a private copy of the profile through the clipping, the
// offset with its loops cut out and the finishing.
#include "lathe_stages.h"
#include "lib2d/machining/lathe_cutter.h"

namespace zor2d {
namespace lathe {
namespace {

// The direction of the insert's first edge for its position.
double reference_angle(const LatheCutterRecord& r) {
  switch (r.orientation) {
    case 1: return r.angleA * kDegree - kPi;
    case 2: return r.angleA * kDegree - kPi / 2;
    case 3: return r.angleB * kDegree + kPi / 2;
    default: return r.angleB * kDegree;
  }
}

// Elements without length have no direction to offset along: they go
// before anything else looks at the profile.
void drop_empty_elements(ProfileNode* first) {
  for (ProfileNode* n = first; n && n->next;) {
    ProfileNode* next = n->next;
    if (equal(next->point, n->point)) {
      n->next = next->next;
      delete next;
    } else {
      n = next;
    }
  }
}

}  // namespace
}  // namespace lathe

BCntElement* SetupLatheCutter(LatheCutterRecord* record) {
  using namespace lathe;
  LatheWork w;
  w.margin = 1.0;
  const double epsilon = kPi - (record->angleA + record->angleB) * kDegree;
  const double rho = reference_angle(*record);
  w.head = CopyBCntChainToProfile(record->profile);
  w.side = record->side;
  drop_empty_elements(w.head);
  ClipProfileByInsert(w, rho, epsilon);
  record->offsetUsed = record->offset;
  ProfileNode* path = BuildNoseCentrePath(w, record->offset, record->offset);
  FreeProfile(w.head);
  if (!path) return nullptr;
  SharpenCornerArcs(w, path);
  w.head = path;
  DropShortSteps(w);
  BCntElement* chain = ProfileToBCntChain(w.head);
  FreeProfile(w.head);
  return chain;
}

}  // namespace zor2d
