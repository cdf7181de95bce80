#pragma once
// The drawn runs of the edited program: making, closing, reopening and
// deleting them. Shared by the interpreter and the APT export.
#include <optional>

#include "toolpath/program_lines.h"

namespace zor::toolpath {

void free_runs(AptProgram& p);
// Runs that started at line no longer name it.
void forget_line_in_runs(AptProgram& p, const ProgramLine* line);
// A new run after the current one (first when there is none); it becomes
// current. Its chain is empty, coloured by feed.
PathRun* add_run(AptProgram& p, ProgramLine* first_line, double feed, double time);
// The chain becomes a polyline and a new empty run is linked after it.
void close_run(AptProgram& p);
// Unlinks and frees the run; the run before it becomes current when it was.
void delete_run(AptProgram& p, PathRun* run);
// Makes run current again; its polyline becomes a growing chain.
void reopen_run(AptProgram& p, PathRun* run);
// The last drawn point of the current run or of a run before it.
std::optional<Point3> last_drawn_point(const AptProgram& p);
// Length of the run's points, each to the next.
double run_length(const PathRun& run);

}  // namespace zor::toolpath
