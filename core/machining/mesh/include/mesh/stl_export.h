#pragma once
// STL export of model entities: the surfaces and shells of a list
// triangulated at the model's tolerance and written as ASCII STL.
#include "base/export.h"
#include "model/ent_list.h"

extern "C" {

// 1 when the file was written (also for an empty list, which writes
// nothing), 0 when the triangulation or the writing failed.
ZOR3D_API int WriteStlFile(EntListNode* selection, const char* path);

}  // extern "C"
