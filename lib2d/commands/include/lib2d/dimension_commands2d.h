#pragma once
// The dimension commands: linear, angular, radius and diameter dimensions
// and coordinate labels put into the drawing (each one undo step), and the
// tolerance of a picked dimension.
#include <string>

#include "lib2d/detail.h"

// The text size of new dimensions when the detail holds none yet: a
// twentieth of the view width, to a tenth; not after the person chose a
// size for the current detail (keep_dimension_text_size).
void reset_dimension_text_size();
void keep_dimension_text_size();
// Back to the state at load (tests).
void reset_dimension_commands2d();
// 0 aligned, 1 vertical, 2 horizontal, between p1 and p2 with the text at
// text; null when the distance is below the tolerance.
Dimension2D* build_linear_dimension(int selector, Point2D p1, Point2D p2, Point2D text);
// "(X.. Y..)" with both values rounded to the drafting tolerance.
std::string coordinate_label_text(double x, double y);
// A dimension text as the text dialog shows it (the diameter sign as "D",
// an angle's degree sign as code 248) and back.
std::string dimension_text_for_edit(const std::string& stored, bool angular);
std::string dimension_text_from_edit(const std::string& typed, bool angular);

void LinearDimensionCommand(int selector);
void AngularDimensionCommand();
void RadiusDimensionCommand();
void DiameterDimensionCommand();
void CoordinateLabelCommand();
void ToleranceCommand();
// A picked dimension's text changed through the text dialog, one undo step.
void EditDimensionTextCommand();
// The "DIM" dialog over the text size, placement mode and italic switch of
// new dimensions.
void DimensionStyleCommand();
// A picked dimension's text moved to a picked point, the dimension line
// following it; one undo step.
void MoveDimensionCommand();
// Picked dimensions given the style of the "DIM" dialog, each one undo step.
void RestyleDimensionsCommand();
void Zor2DRegisterDimensionCommands();
