#pragma once
// The one list of elementary transformations (translation, scaling,
// rotation, mirroring) through which every move, turn, scale and mirror of
// the model goes: a command clears it, adds steps and applies it to points
// or entities. It holds at most 32 steps; one save slot lets a one-shot
// operation use the list while a command's list is in use (not nested).
#include <cstdint>

#include "model/obj3d.h"

struct TransformStep {
  int32_t kind;      // 0 translation, 1 scaling, 2 rotation, 3 mirroring
  double param[7];   // d | centre, factors | centre, unit axis, degrees | a, b, c, d
};

enum TransformKind : int32_t { kXfTranslate = 0, kXfScale = 1, kXfRotate = 2, kXfMirror = 3 };

// Bits of the suppression mask: a suppressed step leaves points unchanged.
enum : int32_t { kXfSkipTranslate = 1, kXfSkipScale = 2, kXfSkipRotate = 4, kXfSkipMirror = 8 };

constexpr int kTransformListCapacity = 32;

extern "C" {

void XfList_Clear();
void XfList_SetMask(int mask);
void XfList_Save();
void XfList_Restore();
int XfList_Count();
// Each add shows error 201 and changes nothing when the list is full.
void XfList_AddTranslation(double dx, double dy, double dz);
void XfList_AddUniformScale(double cx, double cy, double cz, double k);
void XfList_AddScale(double cx, double cy, double cz, double kx, double ky, double kz);
// The axis is made unit unless it is too short to.
void XfList_AddRotation(double cx, double cy, double cz, double ax, double ay, double az, double degrees);
// The plane a x + b y + c z + d = 0, (a, b, c) a unit normal.
void XfList_AddMirror(double a, double b, double c, double d);
void XfList_ApplyToPoint(double p[3]);
// The vector moves with its foot point p (its length changes with a
// scaling; it is not made unit).
void XfList_ApplyToPointAndVector(double p[3], double v[3]);
void XfList_ApplyToEntity(Obj3D* entity);
void XfList_ApplyStepToPoint(double p[3]);
int XfList_StepKind();
void XfList_GetStep(TransformStep* step);
void XfList_SetStep(const TransformStep* step);
// 1 when some scaling has factors that differ by more than 1.19e-7.
int XfList_HasNonUniformScale();

// Applies the step at the current index to one entity in place (its 2D
// twin is dropped, its extent and display data recomputed).
void TransformEntityByStep(Obj3D* entity);

// One-shot changes of an entity in place, the list of a running command
// kept; nothing is committed, recorded for undo or drawn. Each returns 1.
int MoveEntity(Obj3D* entity, double dx, double dy, double dz);
int RotateEntity(Obj3D* entity, double cx, double cy, double cz, double ax, double ay, double az, double degrees);
int ScaleEntity(Obj3D* entity, double cx, double cy, double cz, double k);

}  // extern "C"
