#pragma once
// The wireframe of a trimmed surface: its interior iso-parameter lines cut
// to the region its trimming loops keep, and the loops themselves, all as
// 3D polylines stored in the surface's display data.
#include <cstdint>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "modelling/surface_isolines.h"

extern "C" {

// 1 when the new wireframe was stored; 0 after error 201, the old one kept.
int BuildTrimmedIsoLines(Obj3D* surface);

}  // extern "C"

namespace zor::modelling {

// A wireframe made aside: count polylines, starts[count + 1], points.
// Owned arrays (model_malloc) until stored or freed.
struct TrimmedWireframe {
  int count = 0;
  int32_t* starts = nullptr;
  Point3d* points = nullptr;
};
// Builds the wireframe of the surface for the loops given (they need not
// be the surface's own yet). 1 done, 0 after error 201.
int build_trimmed_wireframe(const SurfaceData* s, const EntListNode* loops, const IsoLineCounts& counts,
                            TrimmedWireframe* out);
// Replaces the surface's stored wireframe (under the display lock); the
// arrays pass to the surface.
void store_trimmed_wireframe(SurfaceData* s, TrimmedWireframe* w, const IsoLineCounts& counts);
void free_trimmed_wireframe(TrimmedWireframe* w);

}  // namespace zor::modelling
