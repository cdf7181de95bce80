/*
 * Turns cutter dimensions into a profile of dome, corner arc, cone and cylinder, and tabulates by
 * surface slope how wide the cutter is at a height a above the surface it touches. Ini_Freza must
 * succeed before Ini_Step, which reads its stored dimensions, and Ini_Step before StepForSlope,
 * which interpolates the table. The table holds for one a and one cutter, so changing either needs
 * another Ini_Step. The profile queries need only Ini_Freza.
 */
#include "mesh/step_length.h"

#include <cmath>

#include "base/messages.h"

namespace zor::mesh {

StepLength::~StepLength() { FreeStepTable(); }

void StepLength::FreeStepTable() {
  std::free(StepTable);
  StepTable = nullptr;
}

namespace {

struct Dome {
  double sinb = 0.0, cosb = 1.0, rho = 0.0, centre_z = 0.0, lift = 0.0;
};

// The dome replaces the flat bottom by a sphere of radius rho tangent to the
// corner arc; everything above rises by the lift so the tip stays at 0.
// 0, or 215 when the dome cannot meet the corner arc.
int DomeFor(double bulge, double b, double R, double sin_taper, Dome& d, double& cap_height) {
  // Solves bulge = rho * sinb^2 with the two circle centres rho - R apart, as tangency requires.
  // For b = 10, R = 0, bulge = 0.1: q = 500, rho = 1000, sinb = 0.01, g about 0.05.
  const double q = b * b / (2.0 * bulge);
  d.rho = std::sqrt(b * b * R / bulge + q * q) + q + R;
  d.sinb = b / (d.rho - R);
  if (d.sinb > 1.0) return 215;
  d.cosb = std::sqrt(1.0 - d.sinb * d.sinb);
  if (d.cosb < sin_taper) return 215;
  // Equals rho * (1 - cosb), in a form that keeps its digits for tiny angles.
  const double g = d.rho * d.sinb * d.sinb / (1.0 + d.cosb);
  cap_height = g;
  d.centre_z = g * R / d.rho + d.rho * d.cosb;
  if (d.centre_z < R) return 215;
  d.lift = g - g * R / d.rho;
  return 0;
}

}  // namespace

int StepLength::Ini_Freza(double e, double D, double R, double h, double alpha, double L) {
  if (alpha < -1e-6 || alpha > MaxTaper - 0.02) return 213;
  if (alpha < 1e-6) {
    alpha = 0.0;
    CosTaper = 1.0;
    SinTaper = 0.0;
    // Not used as a divisor: without a taper ArcConeRadius equals Radius, so ProfileHeightAtRadius
    // returns before its cone formula.
    TanTaper = -1.0;
  } else {
    CosTaper = std::cos(alpha);
    SinTaper = std::sin(alpha);
    TanTaper = SinTaper / CosTaper;
  }
  const double Rp = R < 1e-5 ? 0.0 : R;
  const double hp = alpha == 0.0 ? Rp : h;
  CornerR = Rp;
  Bulge = e;
  TaperHeight = hp;
  Diameter = D;
  double r = D / 2.0;
  Radius = r;
  TaperAngle = alpha;
  Length = L;

  double b = r - Rp * std::tan((MaxTaper - alpha) / 2.0) - hp * SinTaper / CosTaper;
  const double eps = e > 1e-5 ? e : 1e-5;
  if (b < -eps) return 215;
  // A half-width within eps of zero becomes exactly zero and the radius absorbs it: r = 5 with b =
  // -0.000004 gives 5.000004.
  if (b < eps) {
    r -= b;
    b = 0.0;
    Diameter = 2.0 * r;
    Radius = r;
  }
  FlatHalfWidth = b;
  CornerR2 = Rp * Rp;
  FlatHalfWidth2 = b * b;
  TwoRb = 2.0 * Rp * b;
  // With b = 0 this leaves no positive bulge, so DomeFor is skipped and its divisions stay
  // defined.
  if (Bulge > 0.01 * b) Bulge = 0.01 * b;

  Dome dome;
  if (Bulge > 0.0) {
    const int rc = DomeFor(Bulge, b, Rp, SinTaper, dome, Bulge);
    if (rc != 0) return rc;
  }
  SinCap = dome.sinb;
  CosCap = dome.cosb;
  CapRadius = dome.rho;
  CapRadius2 = dome.rho * dome.rho;
  CapCentreZ = dome.centre_z;
  CapRimRadius = Rp * dome.sinb + b;
  CapRimRadius2 = CapRimRadius * CapRimRadius;
  ArcCentreZ = Rp;
  TaperTopZ = hp;
  ArcConeZ = Rp * (1.0 - SinTaper);
  ArcConeRadius = alpha == 0.0 ? r : Rp * CosTaper + b;

  TaperHeight += dome.lift;
  TaperTopZ += dome.lift;
  CapCentreZ += dome.lift;
  ArcCentreZ += dome.lift;
  ArcConeZ += dome.lift;
  Length += dome.lift;
  return 0;
}

namespace {

// u and s are the cosine and sine of the surface tilt theta and change per sample; the rest is
// fixed for one table. c is the cone's slant length, w the flat's width, H the cylinder's height.
struct StepGeometry {
  double a, R, alpha, sa, ca, H, w, c, u, s, theta;
  // B of the lower corner with its clamp; m is clamped with it.
  double LowerB(double& m) const {
    double B = R * ((1.0 - sa) * u + s * ca);
    if (B > u * R) {
      B = u * R;
      m = std::min(m, u * R);
    }
    return B;
  }
  double E() const { return R * (u * ca - (1.0 - sa) * s); }
  double ArcRise(double sn, double cs, double m) const {
    // Sideways gain when climbing m along the arc from the point whose normal has sine sn and
    // cosine cs: 0, 1, R = 5, m = 1 gives 3. R = 0 does not get here, since m < B and m < G then
    // fail.
    return R * (std::sqrt(sn * sn + (2.0 * cs - m / R) * (m / R)) - sn);
  }
  // The part below the corner arc: the bottom, then the cone's far side.
  double AfterBottom(double m) const {
    const double B = LowerB(m);
    if (m < B) return u * w + ArcRise(s, u, m);
    const double m2 = std::min(m - B, c * std::cos(alpha - theta));
    return u * w + E() + (alpha - theta > 0.0 ? std::tan(alpha - theta) * m2 : 0.0);
  }
};

// Contact on the corner arc or the bottom (phi >= alpha).
double StepOnArc(const StepGeometry& g, double psi) {
  const double R = g.R, a = g.a, u = g.u, s = g.s;
  double ap = a;
  double X1;
  const double k1 = R * (1.0 - std::cos(psi));
  if (a < k1) {
    X1 = R * std::sqrt((2.0 - a / R) * (a / R));
  } else if (a - k1 < g.c * std::sin(psi)) {
    X1 = R * std::sin(psi) + (a - k1) * std::cos(psi) / std::sin(psi);
  } else {
    double m = a - k1 - g.c * std::sin(psi);
    // Height beyond the cylinder's top is cut off, and ap carries the same limit to the other
    // side. At u = 0, m ends as 0, which selects s * H below instead of dividing by u.
    if (m > u * g.H) {
      m = u * g.H;
      ap = u * g.H + g.c * std::sin(psi) + k1;
    }
    X1 = R * std::sin(psi) + g.c * std::cos(psi) + (m >= u * g.H ? s * g.H : m * s / u);
  }
  double X2;
  const double k2 = R * (1.0 - u);
  if (ap < k2) {
    X2 = R * std::sqrt((2.0 - ap / R) * (ap / R));
  } else if (ap - k2 < s * g.w) {
    X2 = R * s + (ap - k2) * u / s;
  } else {
    X2 = R * s + g.AfterBottom(ap - k2 - s * g.w);
  }
  return X1 + X2;
}

// Contact on the cone or its top edge (phi < alpha).
double StepOnCone(const StepGeometry& g, double psi) {
  const double R = g.R, a = g.a, u = g.u, s = g.s;
  const double sp = std::sin(psi), cp = std::cos(psi);
  const double ap = std::min(a, u * g.H);
  const double X0 = a < u * g.H ? a * s / u : s * g.H;
  if (ap < g.c * sp) return X0 + ap * cp / sp;
  const double m = ap - g.c * sp;
  const double G = R * ((1.0 - g.sa) * cp + sp * g.ca);
  if (m < G) return X0 + g.c * cp + g.ArcRise(sp, cp, m);
  const double m2 = m - G;
  const double Hc = R * (cp * g.ca - (1.0 - g.sa) * sp);
  if (m2 < s * g.w) return X0 + g.c * cp + Hc + m2 * u / s;
  return X0 + g.c * cp + Hc + g.AfterBottom(m2 - s * g.w);
}

}  // namespace

int StepLength::Ini_Step(double a) {
  // Without a cutter there is no table to build; a zero result would send
  // callers to read one.
  if (Length == 0.0) {
    gprintf(" Запусти StepLength::Ini_Freza()! (StepLength::Ini_Step())");
    return 3;
  }
  if (a <= 0.0) return 2;
  StepGeometry g{};
  g.a = a;
  g.R = CornerR;
  g.alpha = TaperAngle;
  g.sa = std::sin(g.alpha);
  g.ca = std::cos(g.alpha);
  g.H = Length - TaperHeight;
  if (g.H < 0.01) return 4;
  g.w = Diameter - 2.0 * (g.R * std::tan((MaxTaper - g.alpha) / 2.0) + TaperHeight * std::tan(g.alpha));
  if (g.w < -0.001) return 5;
  if (g.w < 0.0) g.w = 0.0;
  g.c = (TaperHeight - (1.0 - g.sa) * g.R) / g.ca;
  if (g.c < 0.0) return 5;
  const int n = SampleCount;
  double* table = detail::AllocBlock<double>(n);
  if (!table) return 1;
  for (int i = 0; i < n; ++i) {
    const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
    // Samples are even in sqrt(1 - u), the index StepForSlope computes: with 101 samples, i = 50
    // gives u = 0.75, and nz = 0.75 leads back to p = 50.
    g.u = i == n - 1 ? 0.0 : 1.0 - t * t;
    g.s = std::sqrt(1.0 - g.u * g.u);
    g.theta = std::acos(g.u);
    const double phi = MaxTaper - g.theta;
    table[i] = phi >= g.alpha ? StepOnArc(g, phi - g.alpha) : StepOnCone(g, g.alpha - phi);
  }
  // The old table goes only once the new one is full, so every earlier return keeps it.
  FreeStepTable();
  StepTable = table;
  return 0;
}

int StepLength::StepForSlope(double nz, double* dz, double* dxy) const {
  const int n = SampleCount;
  const double t = std::sqrt(1.0 - std::fabs(nz));
  const double p = t * (n - 1);
  int k = static_cast<int>(p);
  // nz = 0 gives p = n - 1; stepping back keeps k + 1 inside the table, and the weight p - k
  // becomes 1.
  if (k >= n - 1) k = n - 2;
  const double S = StepTable[k] + (p - k) * (StepTable[k + 1] - StepTable[k]);
  *dz = S * std::sqrt(1.0 - nz * nz);
  *dxy = S * std::fabs(nz);
  return 0;
}

void StepLength::ProfilePointForSlope(double nz, double* x, double* z) const {
  // Without a dome CosCap is 1, so nz = 1 falls through to the arc or the flat's rim.
  if (nz > CosCap) {
    *x = std::sqrt(CapRadius2 - (CapRadius * nz) * (CapRadius * nz));
    *z = CapCentreZ - CapRadius * nz;
  } else if (nz <= SinTaper) {
    *x = Radius;
    *z = TaperTopZ;
  } else if (CornerR != 0.0) {
    *x = std::sqrt(CornerR2 - (CornerR * nz) * (CornerR * nz)) + FlatHalfWidth;
    *z = ArcCentreZ - CornerR * nz;
  } else {
    *x = FlatHalfWidth;
    *z = ArcCentreZ;
  }
}

double StepLength::ProfileHeightAtRadius(double x) const {
  if (x < CapRimRadius) return CapRadius == 0.0 ? 0.0 : CapRadius - std::sqrt(CapRadius2 - x * x);
  if (x <= ArcConeRadius) return ArcCentreZ - std::sqrt(std::fabs(CornerR2 - (x - FlatHalfWidth) * (x - FlatHalfWidth)));
  if (x > Radius) return 1e30;
  return (x - ArcConeRadius) / TanTaper + ArcConeZ;
}

}  // namespace zor::mesh
