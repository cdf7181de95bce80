#include "contour/records.h"
#include "contour/alloc.h"
#include "record_pool.h"

#include <cstddef>
#include <cstdlib>
#include "alloc_internal.h"
#include "records_internal.h"

// AddBCnt and AddBCntElement set every field of the records they make: a
// field added to either must be set there too.
static_assert(sizeof(BCnt) == 128 && sizeof(BCntElement) == 160, "set the new field below");

namespace {

// Every element block is taken for sizeof(BCntElement) bytes, by the makers
// below and all others alike.
constexpr ContourBlockList kElements{sizeof(BCntElement), offsetof(BCntElement, next)};

}  // namespace

int AddBCnt(BCnt** cursor, int id, BCntElement* first, BCntElement* last, int closed) {
  // Every field is set here: the block need not be cleared first.
  auto* h = static_cast<BCnt*>(record_pool::AllocFilled(sizeof(BCnt)));
  if (!h) return 1;
  h->id = id;
  h->next = cursor && *cursor ? (*cursor)->next : nullptr;
  h->first = first;
  h->last = last;
  h->closed = closed;
  h->owner = nullptr;
  h->tag = 0;
  h->xmin = h->xmax = h->ymin = h->ymax = 0;
  h->source = nullptr;
  h->value1 = h->value2 = 0;
  h->sourceLink1 = h->sourceLink2 = nullptr;
  if (cursor && *cursor) (*cursor)->next = h;
  if (cursor) *cursor = h;
  return 0;
}

int AddBCntElement(BCntElement** cursor, int id, int kind, int arcDir, double x, double y,
                   double z, double cx, double cy, double radius, double param,
                   double paramIn, double paramOut, double cumLength) {
  // Every field is set here: the block need not be cleared first.
  auto* e = static_cast<BCntElement*>(record_pool::AllocFilled(sizeof(BCntElement)));
  if (!e) return 1;
  BCntElement* c = cursor ? *cursor : nullptr;
  BCntElement* after = c ? c->next : nullptr;
  e->prev = c;
  e->next = after;
  e->x = x;
  e->y = y;
  e->cumLength = cumLength;
  e->id = id;
  e->kind = kind;
  e->arcDir = arcDir;
  e->pointFlag = 0;
  e->codeIn = 0;
  e->codeOut = 0;
  e->z = z;
  e->cx = cx;
  e->cy = cy;
  e->radius = radius;
  e->param = param;
  e->paramIn = paramIn;
  e->paramOut = paramOut;
  e->linkIn = nullptr;
  e->linkOut = nullptr;
  e->pointLink = 0;
  e->segLink1 = nullptr;
  e->segLink2 = nullptr;
  if (c) {
    if (after) after->prev = e;
    c->next = e;
  }
  if (cursor) *cursor = e;
  return 0;
}

int AppendElementCopy(BCntElement** cursor, const BCntElement* src) {
  // ContourDup's copy, field by field in line rather than through memcpy.
  auto* e = static_cast<BCntElement*>(record_pool::AllocFilled(sizeof(BCntElement)));
  if (!e) return 1;
  *e = *src;
  e->prev = *cursor;
  e->next = nullptr;
  if (*cursor) (*cursor)->next = e;
  *cursor = e;
  return 0;
}

void CopyElementWords(BCntElement* dst, const BCntElement* src) {
  dst->pointFlag = src->pointFlag;
  dst->linkIn = src->linkIn;
  dst->linkOut = src->linkOut;
  dst->pointLink = src->pointLink;
  dst->codeIn = src->codeIn;
  dst->codeOut = src->codeOut;
  dst->segLink1 = src->segLink1;
  dst->segLink2 = src->segLink2;
}

int CopyBCntElementRange(const BCntElement* first, const BCntElement* last, BCntElement** out,
                         BCntElement** end) {
  *out = nullptr;
  if (end) *end = nullptr;
  BCntElement* head = nullptr;
  BCntElement* cur = nullptr;
  for (const BCntElement* s = first; s; s = s->next) {
    if (AppendElementCopy(&cur, s)) {
      FreeBCntElements(&head);
      return 1;
    }
    if (!head) head = cur;
    if (s == last) break;
  }
  *out = head;
  if (end) *end = cur;
  return 0;
}

int CopyBCntElements(const BCntElement* source, BCntElement** out, BCntElement** end) {
  *out = nullptr;
  if (end) *end = nullptr;
  if (!source || !source->next) return 0;
  return CopyBCntElementRange(source, nullptr, out, end);
}

void FreeBCntElements(BCntElement** chain) {
  // Most chains freed here are still empty (freed ahead of being made):
  // those return at once, without a call to the pool.
  if (!chain || !*chain) return;
  ContourFreeLinked(*chain, kElements);
  *chain = nullptr;
}

void FreeBCnt(BCnt* head) {
  if (!head) return;
  FreeBCntElements(&head->first);
  ContourFree(head);
}

void FreeBCntList(BCnt** list) {
  if (!list) return;
  // Lists of offset pieces run to tens of thousands of contours of two or
  // three elements each: freed in one pass, not call by call.
  ContourFreeLinkedChains(*list, {sizeof(BCnt), offsetof(BCnt, next)}, offsetof(BCnt, first),
                          kElements);
  *list = nullptr;
}

void FreeCrossNodeList(CrossNode** list) {
  if (!list) return;
  CrossNode* c = *list;
  while (c) {
    CrossNode* n = c->next;
    ContourFree(c);
    c = n;
  }
  *list = nullptr;
}

BCnt* RemoveBCnt(BCnt* head, BCnt** list) {
  if (!head || !list) return nullptr;
  BCnt** link = list;
  while (*link && *link != head) link = &(*link)->next;
  if (!*link) return nullptr;
  *link = head->next;
  head->next = nullptr;
  return head;
}

int CountElements(const BCntElement* chain) {
  int n = 0;
  for (; chain; chain = chain->next) ++n;
  return n;
}

BCntElement* LastElement(BCntElement* chain) {
  if (!chain) return nullptr;
  while (chain->next) chain = chain->next;
  return chain;
}
