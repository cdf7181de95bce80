#pragma once
// How the 3D core's built-ins read and write their arguments: each is a
// pointer to the payload of a value or to an array, in signature order;
// handles are the model's entity records.
#include <cstdint>

#include "model/ent_list.h"
#include "model/obj3d.h"
#include "zsl/zsl.h"

namespace zor::macro3d {

inline ZslPayload& at(void** a, int k) { return *static_cast<ZslPayload*>(a[k]); }
inline int& int_at(void** a, int k) { return at(a, k).i; }
inline double& real_at(void** a, int k) { return at(a, k).r; }
inline char* text_at(void** a, int k) { return at(a, k).s; }
inline Obj3D* entity_at(void** a, int k) { return static_cast<Obj3D*>(at(a, k).h); }
inline ZslArray* array_at(void** a, int k) { return static_cast<ZslArray*>(a[k]); }

// Error codes a built-in stops the run with.
constexpr int kCancelled = 0, kNullEntity = 311, kRange = 312, kNoMemory = 400, kWrongType = 501;

// The text argument k; a null text stops the run (311).
const char* needed_text(void** a, int k);
// The entity argument k: a null handle stops the run (311), one of none of
// the type bits in mask stops it with 501 and names (the accepted types).
Obj3D* needed_entity(void** a, int k, uint32_t mask, const char* names);
// Replaces the string argument k by text (400 when no copy can be made).
void set_text(void** a, int k, const char* text);
// Writes values[i] into element i of the real array, grown to n first.
void put_reals(ZslArray* array, const double* values, int n, int stride);
// value when it lies within [low, high]; otherwise the run stops (312).
int needed_range(int value, int low, int high);
// A new entity given its extent and committed; drawn when shown is set.
Obj3D* commit_entity(Obj3D* e, bool shown = true);
// A new entity the run cannot go on without: null stops the run without
// a message (the operation has shown its own), else committed and drawn.
Obj3D* commit_or_stop(Obj3D* e, bool shown = true);
// The entities of list in its order into the handle array (grown to their
// count first), the count into int argument count_k; each committed and
// drawn when commit is set. The list's nodes are freed unless keep_nodes
// is set (the caller then frees them).
void store_list(void** a, int array_k, int count_k, EntListNode* list, bool commit, bool keep_nodes = false);
// The script's type mask (PNT# .. SHL#) as the pick dialog's element bits.
int element_bits(int type_mask);
// A call the system cannot make yet: its unavailability shown, the run stopped.
void unavailable(const char* what);

}  // namespace zor::macro3d

#define ZSL3D_FN(name) int zsl3d_##name(void** a)
