#pragma once
// What the primitive commands share: the remembered values of the
// box-like shapes, their placement by picks, and the undo step of a
// placed shape.
#include "lib2d/detail.h"

namespace zor2d::primitives {

inline constexpr int kBoxPrompt = 27, kSidePrompt = 54;
inline constexpr double kDegToRad = 0.017453292519943, kRadToDeg = 57.29577951308232;

enum class BoxShape { Rectangle = 0, Frame = 1, Keyway = 2 };

// Sizes (width or X extent, height or Y extent), the frame's corner size,
// the rotation in degrees, the placement mode, the frame's corner kind and
// the reference point's kind, as the dialog shows them next.
struct BoxValues {
  double size1 = 10, size2 = 10, corner = 0, angle = 0;
  int mode = 0, corner_kind = 0, reference_kind = 4;
};
BoxValues& box_values(BoxShape shape);
int& edit_reference_kind();
void reset_box_values();

Contour2D* build_box(BoxShape shape, const BoxValues& v, double x, double y, int mode, double radians);
// The picks after the first point of modes 2 to 4 (v.mode), which set the
// sizes and the angle; the status of the pick that ended them (1 done).
int place_from_first(BoxShape shape, BoxValues& v, double x, double y, double* radians);
void record_created(Contour2D* c);
void run_box_command(BoxShape shape);
int edit_box_prim(Contour2D* c, PrimitiveRecord2D* r);

}  // namespace zor2d::primitives
