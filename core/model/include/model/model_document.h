#pragma once
#include "base/export.h"
// The File-menu commands of the 3D mode and the document questions.
extern "C" {

// Sub-codes: 1 new, 2 open, 3 insert, 4 save as, 5 save, 9 close; the
// exports (6-8, 10, 11, 13-15) and the title editor (12) are reached here too.
int M3D_File(int sub_code);
// Before the main window closes: 1 go on (nothing changed, No, or saved),
// 0 stay.
int SaveChangedModel();
int ConfirmCloseDocument();
ZOR3D_API int OpenRecentModel(const char* path);
int OpenStartupModel(int sub_code);
int SaveModelAfterCrash();
void ShowModelCaption(const char* text);
// The caption of the open model: its file name and its title.
void ShowDocumentCaption();
// The planes "XY", "XZ" and "YZ" of a new model, committed.
void CreateBasePlanes();

}  // extern "C"
