#pragma once
#include "base/export.h"
// The level table of the open document: levels 0..N, each on or off, with a
// comment and the number of entities counted on it; one working level on
// which new entities are committed. Level 0 holds entities not yet committed.
extern "C" {

struct LevelEntry {
  int state;       // 1 on, 0 off
  char* comment;   // owned, may be null
  int count;       // entities at the last count
};

// The longest level comment: its line in the model file ("%5d %5d " and
// the comment) must fit the reader's 255 characters.
constexpr int kLevelCommentLength = 242;

ZOR3D_API int InitLevel();
ZOR3D_API int AddLevel(int level, int state, const char* comment);
ZOR3D_API int GetLevelState(int level);
ZOR3D_API int GetMaxLevel();
ZOR3D_API int GetWorkingLevel();
ZOR3D_API void SetWorkingLevel(int level);
ZOR3D_API int GetLevelEntityNumber(int level);
ZOR3D_API const char* GetLevelComment(int level);
ZOR3D_API int CalcLevelsEntNumber();
ZOR3D_API void SetLevelState(int level, int state);
int SetLevelComment(int level, const char* text);
void FreeLevelTable();
int GetDefLevelsNumber();
void SetDefLevelsNumber(int n);

// Level dialogs and the move (mode 3) or copy (mode 4) of picked entities.
ZOR3D_API int LevelTable();
int GetLevel();
int MoveEntitiesToLevel(int mode);

struct EntListNode;
// Every entity of the list (and its 2D twin) gets the level.
void EntList_SetLevel(EntListNode* list, int level);
// Every entity of the list is copied with its attributes onto the level and
// committed.
void EntList_CopyToLevel(EntListNode* list, int level);

}  // extern "C"
