#pragma once
// The undo journal of the 3D model: an array of steps, each naming the
// entities a command took out of the model and put into it. Steps
// 0 … current − 1 are done, current … top − 1 undone. The journal owns the
// entities that are out of the model because of it and frees them when
// their step is discarded.
#include "base/export.h"
#include "model/ent_list.h"

struct UndoStep {
  int kind;  // 0 ordinary, 1 shell step
  EntListNode* removed;
  EntListNode* added;
};

extern "C" {

int Undo_NewStep();
int Undo_NewShellStep();
int Undo_AddEntity(Obj3D* entity);
int Undo_RemoveEntity(Obj3D* entity);
void Undo_CommitEntity(Obj3D* entity, int new_step);
void Undo_DropEmptyStep();
int Undo_Undo();
int Undo_Redo();
void Undo_DropRedoSteps();
int Undo_Clear();
// Clears the journal and frees its array (capacity 0): the end of the process.
ZOR3D_API void Undo_Free();
int Undo_InterceptDelete(Obj3D* entity);
void Undo_UpdateButtons();

// The interactive deletion command: picked groups become one undo step.
int DeleteEntitiesCommand();
// One entity out of the model as an undo step of its own (a text or a
// dimension of a 2D detail stays); 1 when it went.
int DeleteEntity3D(Obj3D* entity);

// Journal positions, for the buttons and for tests.
int Undo_Current();
int Undo_Top();
int Undo_Capacity();
const UndoStep* Undo_Step(int index);

// A plane and its detail are gone: entities the journal holds with a 2D twin
// in that detail forget the twin (it went with the detail).
void Undo_ForgetTwinPlane(Obj3D* plane);

}  // extern "C"
