#pragma once
// The measure commands: coordinates, distances and angles, the data tables
// of picked objects, the joint angles and short members of a contour.
// Answers are numbered messages shown as tables.
#include "lib2d/detail.h"

// The table of an element (none for a circle) or of any referenced object;
// the box's result (1 when there was nothing to show).
int ShowElementTable2D(const Element2D* e);
int ShowObjectInfo2D(const ObjectRef2D* ref);
// The properties dialog of the object's kind, preset with its values;
// what it gives is stored and the object shown again (an element or a
// contour keeps a cancelled dialog's unchanged values, so it is only
// drawn or erased by its level).
void EditObjectProperties2D(const ObjectRef2D* ref);
// The direction a line's table shows: the angle of the vector from its
// end to its start, 0 to 180.
double LineTableDirection2D(const Element2D* e);
// The angle between two lines' directions from start to end, 0 to 180.
double LineAngle2D(const Element2D* a, const Element2D* b);

// Summary 0 also lists a contour's members one by one.
void ObjectInfoCommand(int summary);
void MeasurePointCommand();
void MeasureTwoPointsCommand();
void MeasurePointObjectCommand();
void MeasureLineAngleCommand();
void MeasureJointAnglesCommand();
void ShortMembersCommand();
void reset_measure_commands2d();
void Zor2DRegisterMeasureCommands();
