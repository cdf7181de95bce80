#include "contour/clone.h"

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "chain_edit_internal.h"
#include "clone_internal.h"

namespace {

void CopyHeadFields(const BCnt* s, BCnt* h) {
  h->id = s->id;
  h->tag = s->tag;
  h->owner = s->owner;
  h->source = s->source;
  h->value1 = s->value1;
  h->value2 = s->value2;
  h->sourceLink1 = s->sourceLink1;
  h->sourceLink2 = s->sourceLink2;
}

// A new head with a copy of the source's chain and the source's words
// (its measures are left to the caller). Null for a null source. `end`,
// where given, takes the copy's last element.
int CopyWithWords(const BCnt* source, BCnt** out, BCntElement** end = nullptr) {
  *out = nullptr;
  if (!source) return 0;
  BCnt* h = nullptr;
  if (AddBCnt(&h, source->id, nullptr, nullptr, 0)) return 1;
  if (CopyBCntElements(source->first, &h->first, end)) {
    FreeBCnt(h);
    return 1;
  }
  CopyHeadFields(source, h);
  *out = h;
  return 0;
}

// CloneBCnt's work. `measured`: the source's chain holds its current lengths
// (see UpdateMeasuredBCnt), so a copy that normalizing would leave as it
// stands already holds the lengths it would be given.
int CloneOne(const BCnt* source, bool measured, BCnt** out, bool* asItStood = nullptr) {
  if (asItStood) *asItStood = false;
  if (CopyWithWords(source, out)) return 1;
  BCnt* h = *out;
  if (!h) return 0;
  const bool stood = h->first && measured && NormalizedAsItStands(h->first);
  if (stood || (h->first && NormalizeElements(h->first) == 0)) ApplyClosedAndExtents(h);
  if (asItStood) *asItStood = stood;
  return 0;
}

}  // namespace

int CloneBCnt(const BCnt* source, BCnt** out) { return CloneOne(source, false, out); }

int CloneMeasuredBCnt(const BCnt* source, BCnt** out) { return CloneOne(source, true, out); }

int CloneMeasuredBCnt(const BCnt* source, BCnt** out, bool* asItStood) {
  return CloneOne(source, true, out, asItStood);
}

int CloneStandingBCnt(const BCnt* source, BCnt** out) {
  BCntElement* last;
  if (CopyWithWords(source, out, &last)) return 1;
  BCnt* h = *out;
  if (!h) return 0;
  h->last = last;
  h->closed = source->closed;
  h->xmin = source->xmin;
  h->xmax = source->xmax;
  h->ymin = source->ymin;
  h->ymax = source->ymax;
  return 0;
}

int CloneBCntList(const BCnt* source, BCnt** out) {
  *out = nullptr;
  BCnt* firstKept = nullptr;
  BCnt* tail = nullptr;
  for (const BCnt* s = source; s; s = s->next) {
    BCnt* h = tail;
    if (AddBCnt(&h, s->id, nullptr, nullptr, 0) || CopyBCntElements(s->first, &h->first)) {
      if (h != tail) {  // the new head exists but its chain copy failed
        if (tail) tail->next = nullptr;
        FreeBCnt(h);
      }
      FreeBCntList(&firstKept);
      return 1;
    }
    CopyHeadFields(s, h);
    if (!h->first || NormalizeElements(h->first) != 0) {
      if (tail) tail->next = nullptr;
      FreeBCnt(h);
      continue;
    }
    ApplyClosedAndExtents(h);
    tail = h;
    if (!firstKept) firstKept = h;
  }
  *out = firstKept;
  return 0;
}
