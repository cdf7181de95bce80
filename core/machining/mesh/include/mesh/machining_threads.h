#pragma once
// How many threads the heavy jobs of the 3D strategies use (the Z-level
// grid and its sections, the passes of a toolpath over the model), and the
// break test of code that may run on one of them.
namespace zor::mesh {

// The registry value "Threads" under the program's key "\Mill3D": 1 runs
// every job in the command's thread, a larger number that many threads,
// 0 (or none) one thread per hardware thread. The environment variable
// ZOR_THREADS, when set, takes its place (the tests).
int MachiningThreads();
void SetMachiningThreads(int threads);

// The break test: in an item of a job on several threads whether the job
// is being stopped, elsewhere whether the user pressed Esc.
bool StopAsked();

}  // namespace zor::mesh
