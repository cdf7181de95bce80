#pragma once
#include <cstdint>
#include <cstdio>
// The point list of a 5-axis toolpath under construction: tool point, tool
// axis and the two codes that the toolpath file carries per point. A
// strategy owns its list through the head pointer and frees it itself.

extern "C" {

struct Path5xPoint {
  double x, y, z;      // tool point
  double i, j, k;      // tool axis
  int32_t code;        // move code, written after the coordinates
  int32_t kind;        // record kind, written on a line of its own
  Path5xPoint* next;
  int32_t spare;       // carried with the record, never written
};

// Appends a copy of record (its next ignored) to the list at *head. 0 when
// appended, 1 when memory ran out (no message, the list unchanged).
int Path5xPoint_Append(Path5xPoint** head, const Path5xPoint* record);
// Frees every node and sets *head to null.
void Path5xPoint_FreeList(Path5xPoint** head);
// Writes the three lines of each node in list order; false on a write error.
bool write_path5x_points(const Path5xPoint* list, std::FILE* file);

}  // extern "C"
