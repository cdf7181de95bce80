#pragma once
// The handlers of the modelling side panels. The command table calls each
// with its row's argument; the handler runs the operation the argument
// names and repeats it by its own rule, so that the person builds one
// object after another until Esc or the right button ends the command.
// Operations of parts the core does not hold yet are reached through the
// entry table by their names and say they are not available.

extern "C" {

int M3D_Points(int sub_code);    // repeats while the result is 1 or more
int M3D_Lines(int sub_code);     // repeats while the result is non-zero
int M3D_Curves(int sub_code);    // the same
int M3D_Arcs(int sub_code);      // the same
int M3D_Circles(int sub_code);   // the same
int M3D_GeomObj(int sub_code);   // repeats while the result equals 1
int M3D_Measure(int sub_code);   // the same
int M3D_ModCrv(int sub_code);   // per case; error 703 outside 1..10
int M3D_Shell(int sub_code);     // per case; error 703 outside 1..11
int M3D_MillBnd(int sub_code);   // once; error 703 outside 1..7
int M3D_MezUtil(int sub_code);   // once
int M3D_Srfs(int sub_code);      // repeats while the result equals 1

}  // extern "C"
