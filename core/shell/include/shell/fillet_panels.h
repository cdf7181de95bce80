#pragma once
// The modeless parameter panels of the fillet commands. Open loads the
// panel's "Sys/..." keys from the parameter store, Read checks every field
// (0 at the first failure) and hands the values out, Close stores the keys
// again; button 3406 also writes them to the program's parameter file.

extern "C" {

// "SET_BNDRR": radii R1, R2 (1e-5..10000) and D (0..1); "Sys/Bounds/FilletRr/".
void FilletRrPanelOpen();
int FilletRrPanelRead(double* r1, double* r2, double* d);
void FilletRrPanelClose();
// "SET_SRFRR": the same and "make curves"; "Sys/Surfaces/Fillet/".
void SrfFilletRrPanelOpen();
int SrfFilletRrPanelRead(double* r1, double* r2, double* d, int* make_curves);
void SrfFilletRrPanelClose();
// "SET_BNDR": radius and "extend"; "Sys/Bounds/FilletR/".
void FilletRPanelOpen();
int FilletRPanelRead(double* r, int* extend);
void FilletRPanelClose();
// "SET_SRFR": radius, make curves, trim base, extend, trim extension
// (only while extend is set); "Sys/Surfaces/Fillet/".
void SrfFilletRPanelOpen();
int SrfFilletRPanelRead(double* r, int* make_curves, int* trim_base, int* extend, int* trim_extension);
void SrfFilletRPanelClose();

}  // extern "C"

namespace zor::shell {
// Back to the values at load (tests).
void reset_fillet_panels();
}  // namespace zor::shell
