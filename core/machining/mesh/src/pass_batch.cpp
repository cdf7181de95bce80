// Many passes of the engines at once: each pass of a batch runs on a
// worker with arrays and query stamps of its own, and hands its pieces over
// as points, in the order of the passes, to the command's thread.
#include <memory>
#include <new>
#include <vector>

#include "mesh/machining_threads.h"
#include "model/eval_services.h"
#include "pass_run.h"
#include "platform/work_pool.h"

namespace zor::mesh {

namespace {

// What one worker's runs work in.
struct PassWorker {
  Item32Array results{100}, section{100}, run{100};
  PointArray resultContacts{100}, sectionContacts{100}, runContacts{100}, facetPoints;
  int resultCount = 0;
  std::vector<std::vector<int>> stampRows;
  std::vector<int*> stamps;
  int stamp = 0;

  // The stamps as the set-up leaves the state's: one per facet, none
  // matching a query. false out of memory.
  bool Prepare(const MachiningState& s) {
    try {
      const int meshes = s.FacetTableMeshes;
      stampRows.resize(static_cast<std::size_t>(meshes));
      stamps.resize(static_cast<std::size_t>(meshes));
      for (int m = 0; m < meshes; ++m) {
        const int facets = m < s.Model.MeshCount ? s.Model.Meshes[m]->FacetCount : 0;
        stampRows[static_cast<std::size_t>(m)].assign(static_cast<std::size_t>(facets > 0 ? facets : 1), -999);
        stamps[static_cast<std::size_t>(m)] = stampRows[static_cast<std::size_t>(m)].data();
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return results.count > 0 && section.count > 0 && run.count > 0 && resultContacts.count > 0 &&
           sectionContacts.count > 0 && runContacts.count > 0;
  }

  PassArrays Arrays() {
    return PassArrays{&results, &resultContacts, &resultCount, &section, &sectionContacts, &run, &runContacts,
                      &facetPoints, stamps.data(), &stamp, static_cast<int>(stamps.size())};
  }
};

// The flags the entry of a request sets for its run.
PassFlags FlagsOf(const MachiningState& s, BatchEntry entry) {
  PassFlags f = StateFlags(s);
  f.clipAtTop = entry == BatchEntry::kLevel ? 0 : 1;
  f.edgeContactCheck = entry == BatchEntry::kLevel ? 0 : s.NoRounding;
  return f;
}

void RunRequest(MachiningState& s, PassWorker& w, const PassRequest& q, const PassFlags& flags, PassOutcome& out) {
  PassRun r(s, w.Arrays(), flags);
  r.capture = &out.pieces;
  if (q.entry == BatchEntry::kLevel)
    SetUpPass2(r, q.a, q.c, q.rise);
  else if (q.entry == BatchEntry::kArc)
    SetUpPass(r, q.a, q.b, q.c, nullptr, kGuideArc);
  else
    SetUpPass(r, q.a, q.a, q.c, nullptr, kGuideSegment);
  out.status = RunPass(r);
}

}  // namespace

int RunPassBatch(const std::vector<PassRequest>& passes, int threads,
                 const std::function<bool(int, PassOutcome&)>& finished) {
  MachiningState& s = MeshMachining();
  const int n = static_cast<int>(passes.size());
  if (n == 0) return 1;
  if (threads <= 0) threads = MachiningThreads();
  // The rest machining swaps the active cutter between its queries.
  if (s.ReworkActive == 1) threads = 1;
  if (threads > n) threads = n;
  std::vector<std::unique_ptr<PassWorker>> workers;
  std::vector<PassOutcome> outcomes;
  try {
    outcomes.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < threads; ++k) workers.push_back(std::make_unique<PassWorker>());
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (auto& w : workers)
    if (!w->Prepare(s)) return -1;
  // Taken here: the command's thread sets the state's flags for the runs
  // it makes while the batch runs.
  const PassFlags flags[3] = {FlagsOf(s, BatchEntry::kSegment), FlagsOf(s, BatchEntry::kArc),
                              FlagsOf(s, BatchEntry::kLevel)};
  int result = 1;
  plat::WorkCalls calls;
  calls.finished = [&](int i) {
    // A pass that Esc ended never gets here: the stop ends the job first.
    PassOutcome& out = outcomes[static_cast<std::size_t>(i)];
    const bool more = finished(i, out);
    out = PassOutcome{};
    if (!more) result = 0;
    return more;
  };
  calls.stop = [&] {
    if (!model::esc_pressed()) return false;
    result = -1;
    return true;
  };
  const bool ran = plat::run_work(n, threads, [&](int i, int w) {
    const PassRequest& q = passes[static_cast<std::size_t>(i)];
    RunRequest(s, *workers[static_cast<std::size_t>(w)], q, flags[static_cast<int>(q.entry)],
               outcomes[static_cast<std::size_t>(i)]);
  }, calls);
  if (!ran && result == 1) result = -1;
  return result;
}

}  // namespace zor::mesh
