#pragma once
// The entity record of the 3D model, the pending and model lists, the id
// pool, the attribute categories that colour new entities, the state bits
// and the exports through which other deliverables read the model.
//
// A command makes its entities on the pending list; committing moves them
// to the model list. Every list and state change is made under the
// (re-entrant) display lock.
#include <cstdint>
#include "base/export.h"

struct Obj3D {
  Obj3D* next;        // next record of the list it is on; null at the tail
  Obj3D* prev;        // previous record; null at the head
  int32_t id;         // from the id pool, unique among living entities
  uint32_t type;      // one type bit plus the flags below
  void* data;         // type data, owned
  uint32_t state;     // state bits
  int32_t colour;     // 0..15
  int32_t style;      // line type 0..2
  int32_t level;      // 0 until committed
  double ext_min[3];
  double ext_max[3];
  Obj3D* twin_plane;  // plane whose 2D detail holds the twin
  void* twin;         // the 2D library's object mirroring this entity
  void* mesh;         // surfaces and shells: display mesh, built on demand
  // Set while the undo journal holds the entity and keeps its twin out of
  // the detail (the twin is put back when undo restores the entity).
  int32_t twin_held;
};

// Type bits (low 16 bits hold exactly one) and type flags.
enum : uint32_t {
  kTypePoint = 1,
  kTypeSpline = 2,
  kTypeSurface = 4,
  kTypeLine = 8,
  kTypePolyline = 16,
  kTypeChain = 64,
  kTypeShell = 128,
  kTypePlane = 256,
  kTypeBits = 0xFFFF,
  kTypeOnSurface = 0x10000,  // points are (u, v, -) of the carrier surface
  kTypeTrimmed = 0x20000,    // surface bounded by the curves lying on it
  kTypeHasTwin = 0x40000,
};
// Type masks used across the system.
enum : uint32_t {
  kMaskExported = 0x5b,  // points, splines, lines, polylines, chains
  kMaskCurves = 90,      // splines, lines, polylines, chains
  kMaskSurfaces = 0x84,  // surfaces and shells
  kMaskDrawable = 223,   // every type but the plane
};

// State bits.
enum : uint32_t {
  kStateVisible = 1,
  kStatePickable = 2,
  kStateMayHide = 8,
  kStateSelected = 16,
  kStateHighlighted = 32,
  kStateUndoAdded = 64,      // named in the added list of an undo step
  kStateUndoRestored = 128,  // put back by undo, named in an undone step
  kStateSelColour = 0x100,
  kStateHover = 0x200,
  kStateGlList = 0x400,
  kStateMarker = 0x800,
  kStateClearBits = 0x8000,  // Obj3D_SetFlags: clear instead of set
  kStateNew = kStatePickable | kStateMayHide,
};

// A doubly linked list of entities: head and tail.
struct EntityList {
  Obj3D* head = nullptr;
  Obj3D* tail = nullptr;
};

struct CurveRecord;

namespace zor::model {
ZOR3D_API EntityList& model_list();
EntityList& pending_list();
// The id pool's top block fill index (128 when the top block is full or
// there is none).
int id_pool_fill_index();
}  // namespace zor::model

// Finds the first record from first on (through next) with the id or number.
Obj3D* EntityList_FindById(Obj3D* first, int number);
CurveRecord* EntityList_FindById(CurveRecord* first, int number);

extern "C" {

// ---- Lists and the model ----
void EntityList_Append(Obj3D** head, Obj3D** tail, Obj3D* entity);
Obj3D* EntityList_Remove(Obj3D** head, Obj3D** tail, Obj3D* entity);
void Obj3D_AddPending(Obj3D* entity);
ZOR3D_API void Obj3D_Commit(Obj3D* entity);
// fn(entity, arg, index, listNo): model list (0) then pending list (1);
// 1 when every entity was visited.
typedef int (*EntityVisitor)(Obj3D* entity, void* arg, int index, int list_no);
int ForEachEntity(EntityVisitor fn, void* arg, int progress_title);

// The document differs from its file.
int GetModelChanged();
ZOR3D_API void SetModelChanged(int changed);
void ClearModelChanged();

// ---- Ids ----
int Obj3D_NewId();
int Obj3D_FreeId(int id);
int Obj3D_LiveIdCount();
int IdPool_BlockCount();
void IdPool_Reset();

// ---- Attribute categories ----
enum AttributeCategoryIndex { kCatPoint = 0, kCatLine, kCatSpline, kCatSurface, kCatPolyline, kCatCount };
int NextPointColor();
int NextLineColor();
int NextCurveColor();
int NextSurfaceColor();
int NextPolylineColor();
int PeekSurfaceColor();
// The colour the last surface or shell got.
int GetLastSurfaceColor();
void SetLastSurfaceColor(int colour);
// Colour setting 0..11 (fixed) or 12 (cycle), and current line style.
int GetCategoryColorSetting(int category);
void SetCategoryColorSetting(int category, int setting);
int GetCategoryStyle(int category);
void SetCategoryStyle(int category, int style);
// Settings, current colours and styles back to their defaults.
ZOR3D_API void ResetAttributeCategories();
// The colour settings from and into the parameters "PntColor", "LinColor",
// "SplColor", "SrfColor" and "PlgColor" of "Sys/Main/" (a setting outside
// 0..12 is ignored).
void ReadAttributeSettings();
void WriteAttributeSettings();
ZOR3D_API void Obj3D_SetType(Obj3D* entity, uint32_t type);

// ---- State bits ----
ZOR3D_API void Obj3D_SetFlags(Obj3D* entity, uint32_t bits);
void Obj3D_ToggleFlags(Obj3D* entity, uint32_t bits);
void Obj3D_SetFlagsAll(uint32_t type_mask, uint32_t bits);
void Obj3D_ToggleFlagsAll(uint32_t type_mask, uint32_t bits);
uint32_t Obj3D_GetFlags(const Obj3D* entity);
ZOR3D_API int Obj3D_IsShown(const Obj3D* entity);

// ---- Exports for other deliverables ----
ZOR3D_API Obj3D* Obj3D_GetFirst();
ZOR3D_API Obj3D* Obj3D_GetNext(Obj3D* entity);
ZOR3D_API int Obj3D_GetInfo(Obj3D* entity, int* kind, int* count, int* colour, int* level, int* visible);
ZOR3D_API int Obj3D_GetData(Obj3D* entity, double* points);

// ---- Section accessors of the parameter store ----
int ZprmSetSection(const char* prefix);
int ZprmGetDouble(const char* key, double* value);
int ZprmGetInt(const char* key, int* value);
int ZprmSetDouble(const char* key, double value);
int ZprmSetInt(const char* key, int value);

// ---- Shaded display settings ----
int IsShadingOn();
void SetShadingOn(int on);
int GetShadeOption();
void SetShadeOption(int option);
double GetShadeValue();
void SetShadeValue(double value);
double GetShadeAccuracy();
float* GetShadeParamBlock();

}  // extern "C"
