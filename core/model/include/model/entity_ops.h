#pragma once
// Copy, comparison and deletion of entities, and emptying the lists.
#include "base/export.h"
#include "model/obj3d.h"

struct CurveRecord;

extern "C" {

// Frees the entity with everything it owns, unless the undo journal keeps it.
ZOR3D_API void Obj3D_Delete(Obj3D* entity);
// Takes the entity off the model or else the pending list; 0 when on neither.
int Obj3D_Unlink(Obj3D* entity);
int Obj3D_DeleteTwin2D(Obj3D* entity);
ZOR3D_API int ClearPendingList();
void DeletePendingEntities();
void DiscardPendingAndRedraw();
ZOR3D_API void ClearModel();

Obj3D* Obj3D_Copy(Obj3D* entity);
Obj3D* Obj3D_CopyWithAttributes(Obj3D* entity);
Obj3D* Obj3D_CopyShellShallow(Obj3D* shell);
void Obj3D_CopyAttributes(Obj3D* to, const Obj3D* from);
Obj3D* Obj3D_CopyCurve(Obj3D* entity);
Obj3D* Obj3D_CopySurface(Obj3D* surface);
Obj3D* Obj3D_CopyShell(Obj3D* shell, int deep);

// 0 when both have the same geometry, else 1.
int Obj3D_Compare(Obj3D* a, Obj3D* b);
int CurveRecord_Compare(const CurveRecord* a, const CurveRecord* b);

}  // extern "C"
