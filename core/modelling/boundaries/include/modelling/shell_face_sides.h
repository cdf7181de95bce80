#pragma once
// Consistent side flags of a shell's faces: the outward side confirmed on
// one face and carried to every face that shares an edge with an oriented
// one; faces not linked to it form further groups, each asked again.
#include <vector>

#include "model/obj3d.h"

// One face of the shell with its side flag word (bit 0: reversed).
struct ShellFaceNode {
  Obj3D* face;
  int index;
  int flags;
};
using ShellFaceList = std::vector<ShellFaceNode>;

extern "C" {

// 1 when the flags were made consistent and stored in the shell; 0 when
// cancelled or failed (the flags as they were).
int SetShellFaceSides(Obj3D* shell);
// A shell picked and oriented: 1, else 0.
int OrientShellCommand();

}  // extern "C"

// The steps, on lists the caller owns.
int OrientShellFaces(ShellFaceList& remaining, ShellFaceList& result);
int OrientNeighboursRecursively(const ShellFaceNode& face, ShellFaceList& result, ShellFaceList& remaining);
int FindOrientedNeighbours(const ShellFaceNode& face, const ShellFaceList& remaining, ShellFaceList& found);
