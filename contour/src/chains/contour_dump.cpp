/*
 * Saves a list of contours to a binary stream as fixed-size records and rebuilds the list from
 * them. Each contour gives one head record followed by its element records, and marks in the
 * records, not counts, tell the reader whether another element or contour follows. Pointers are
 * written only as present or absent, so the reader relinks the chains itself and does not restore
 * owners or links. Writer and reader share nothing but the byte offsets, which must change
 * together.
 */
#include "contour_dump.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "contour/chain_edit.h"

namespace {

constexpr size_t kHeadBytes = 104;
constexpr size_t kElementBytes = 136;

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
// Negative values pass as their unsigned bit pattern, which GetI32 turns back.
void PutI32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutF64(unsigned char* p, double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::int32_t GetI32(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(p[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
double GetF64(const unsigned char* p) {
  std::uint64_t v = 0;
  // Widened before the shift, since shifting an int by 32 or more is undefined.
  for (int i = 0; i < 8; ++i) v |= std::uint64_t(p[i]) << (8 * i);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}
std::uint32_t Mark(const void* p) { return p ? 1u : 0u; }

}  // namespace

void WriteContourList(std::FILE* stream, const BCnt* list) {
  if (!stream) return;
  // A contour without elements cannot be read back (every contour holds at
  // least one element record): it is left out, and the continuation mark of
  // a head says whether a further contour with elements follows.
  auto nextWithElements = [](const BCnt* h) {
    for (h = h->next; h && !h->first; h = h->next) {
    }
    return h;
  };
  for (const BCnt* h = list; h; h = h->next) {
    if (!h->first) continue;
    // Zeroed so that the offsets no field fills, such as 28 and 64 to 79, go out as zeros and not
    // as stack contents.
    unsigned char rec[kHeadBytes] = {};
    PutI32(rec + 0, std::uint32_t(h->id));
    PutI32(rec + 4, Mark(nextWithElements(h)));
    PutI32(rec + 8, Mark(h->first));
    PutI32(rec + 12, Mark(h->last));
    PutI32(rec + 16, std::uint32_t(h->closed));
    PutI32(rec + 20, Mark(h->owner));
    PutI32(rec + 24, std::uint32_t(h->tag));
    PutF64(rec + 32, h->xmin);
    PutF64(rec + 40, h->xmax);
    PutF64(rec + 48, h->ymin);
    PutF64(rec + 56, h->ymax);
    PutF64(rec + 80, h->value1);
    PutF64(rec + 88, h->value2);
    if (std::fwrite(rec, 1, kHeadBytes, stream) != kHeadBytes) return;
    for (const BCntElement* e = h->first; e; e = e->next) {
      unsigned char el[kElementBytes] = {};
      PutI32(el + 0, std::uint32_t(e->id));
      PutI32(el + 4, Mark(e->prev));
      PutI32(el + 8, Mark(e->next));
      PutI32(el + 12, std::uint32_t(e->kind));
      PutF64(el + 16, e->x);
      PutF64(el + 24, e->y);
      PutF64(el + 32, e->z);
      PutF64(el + 40, e->cx);
      PutF64(el + 48, e->cy);
      PutF64(el + 56, e->radius);
      PutF64(el + 64, e->param);
      PutF64(el + 72, e->paramIn);
      PutF64(el + 80, e->paramOut);
      PutI32(el + 88, std::uint32_t(e->arcDir));
      PutF64(el + 96, e->cumLength);
      PutI32(el + 104, std::uint32_t(e->pointFlag));
      PutI32(el + 108, Mark(e->linkIn));
      PutI32(el + 112, Mark(e->linkOut));
      PutI32(el + 116, std::uint32_t(e->pointLink));
      PutI32(el + 120, std::uint32_t(e->codeIn));
      PutI32(el + 124, std::uint32_t(e->codeOut));
      PutI32(el + 128, Mark(e->segLink1));
      PutI32(el + 132, Mark(e->segLink2));
      if (std::fwrite(el, 1, kElementBytes, stream) != kElementBytes) break;
    }
  }
}

int ReadContourList(std::FILE* stream, BCnt** out) {
  *out = nullptr;
  if (!stream) return 0;
  BCnt* head = nullptr;
  BCnt* tail = nullptr;
  // Whatever has been built hangs from head, so one call frees it; *out stays null on every
  // failure.
  auto fail = [&](int status) {
    FreeBCntList(&head);
    return status;
  };
  for (;;) {
    unsigned char rec[kHeadBytes];
    size_t got = std::fread(rec, 1, kHeadBytes, stream);
    // An empty stream is a valid empty list, matching a writer that had nothing to write. Once a
    // contour has been read, its mark promised another, so running out is corruption.
    if (got == 0 && !head) break;  // no data at all
    if (got != kHeadBytes) return fail(kContourDumpCorrupt);
    double ext[4] = {GetF64(rec + 32), GetF64(rec + 40), GetF64(rec + 48), GetF64(rec + 56)};
    double v1 = GetF64(rec + 80), v2 = GetF64(rec + 88);
    if (!std::isfinite(v1) || !std::isfinite(v2)) return fail(kContourDumpCorrupt);
    BCnt* h = tail;
    if (AddBCnt(&h, GetI32(rec + 0), nullptr, nullptr, 0)) return fail(1);
    if (!head) head = h;
    tail = h;
    h->tag = GetI32(rec + 24);
    h->xmin = ext[0];
    h->xmax = ext[1];
    h->ymin = ext[2];
    h->ymax = ext[3];
    h->value1 = v1;
    h->value2 = v2;
    BCntElement* cur = nullptr;
    for (;;) {
      unsigned char el[kElementBytes];
      if (std::fread(el, 1, kElementBytes, stream) != kElementBytes)
        return fail(kContourDumpCorrupt);
      int arcDir = GetI32(el + 88);
      double vals[10];
      // Nine doubles lie side by side from 16 to 87, x through paramOut; the arc mark at 88
      // separates them from cumLength at 96.
      for (int i = 0; i < 9; ++i) vals[i] = GetF64(el + 16 + 8 * i);
      vals[9] = GetF64(el + 96);
      bool finite = true;
      for (double v : vals) finite = finite && std::isfinite(v);
      if (!finite || arcDir < -1 || arcDir > 1) return fail(kContourDumpCorrupt);
      if (AddBCntElement(&cur, GetI32(el + 0), GetI32(el + 12), arcDir, vals[0], vals[1],
                         vals[2], vals[3], vals[4], vals[5], vals[6], vals[7], vals[8], vals[9]))
        return fail(1);
      // Hooked in at the first element, so that a failure on a later one still finds the chain
      // through head.
      if (!h->first) h->first = cur;
      cur->pointFlag = GetI32(el + 104);
      cur->pointLink = GetI32(el + 116);
      cur->codeIn = GetI32(el + 120);
      cur->codeOut = GetI32(el + 124);
      // Tested after the element is stored, hence at least one element record per head.
      if (GetI32(el + 8) == 0) break;
    }
    UpdateBCnt(h);
    // Stops without reading past the last record, leaving the stream placed right after the list.
    if (GetI32(rec + 4) == 0) break;
  }
  *out = head;
  return 0;
}
