#pragma once
// The measuring panel: coordinates, distances, angles and the model's
// extent, each shown in a table while markers show the measured points.

extern "C" {

// 1: a point's coordinates (prompt 144), table 450. The table's answer
// (the panel asks again while it is 1); 0 when no point was given.
int MeasurePoint();
// 3: the extent of the shown entities, table 451 (min, max, size); nothing
// when the model is empty. Always 0.
int MeasureModelExtent();
// 4: from a point (prompt 144) to the nearest point of an entity picked
// through the object pick dialog (prompt 9), table 452 (distance, offset,
// point, nearest point). The table's answer; 0 when an input failed.
int MeasurePointToEntity();
// 5: the angles (degrees) between two picked lines (prompt 2): in space and
// in the projections onto XY, XZ and YZ, table 453. The table's answer; 0
// when a pick failed.
int MeasureLineAngles();
// 7: between two points (prompt 144), table 467 (distance, offset, both
// points). The table's answer; 0 when a point was not given.
int MeasureTwoPoints();

}  // extern "C"
