/*
 * Turns the stored thread setting into a worker count and lets long computations ask whether to
 * stop.
 */
#include "mesh/machining_threads.h"

#include "model/eval_services.h"
#include "model/model_services.h"
#include "platform/work_pool.h"

namespace zor::mesh {

namespace {
constexpr char kThreadsValue[] = "Threads";
constexpr char kMill3DKey[] = "\\Mill3D";
}  // namespace

int MachiningThreads() {
  int setting = 0;
  if (!model::registry_read_int(kThreadsValue, kMill3DKey, &setting)) setting = 0;
  return plat::work_thread_count(setting);
}

void SetMachiningThreads(int threads) { model::registry_write_int(kThreadsValue, kMill3DKey, threads); }

// Inside a pool work item the pool's stop request decides; elsewhere the Esc key does.
bool StopAsked() { return plat::in_work_item() ? plat::work_stopping() : model::esc_pressed() != 0; }

}  // namespace zor::mesh
