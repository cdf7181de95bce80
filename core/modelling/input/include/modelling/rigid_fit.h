#pragma once
// Binding one set of measured points onto another by a rigid motion: a
// linearised least-squares step, the motion applied, the mismatch left; and
// the box test that lets the edge matching skip faces that cannot touch.

extern "C" {

// The translation t and small rotation vector w that best move the n
// points Q onto their partners P (Q + t + w x Q ~ P), written to t and w;
// 1, or 0 (outputs untouched) when the points cannot fix a motion (fewer
// than three, or all on one line).
int FitRigidStep(int n, const double* P, const double* Q, double t[3], double w[3]);
// Moves every point p of the n points to Rx(a) Ry(b) Rz(c) p + (tx, ty, tz).
void ApplyRigidMotion(int n, double* points, double tx, double ty, double tz, double a, double b, double c);
// The mean distance |P_i - Q_i| over the n pairs (n >= 1).
double MeanPairDistance(int n, const double* P, const double* Q);
// 1 when the boxes (max, min corners) come within five tolerances of each
// other on every axis, else 0.
int BoxesWithinTol(const double maxA[3], const double minA[3], const double maxB[3], const double minB[3]);

}  // extern "C"
