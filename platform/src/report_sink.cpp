#include "platform/report_sink.h"

#include <mutex>
#include <utility>

namespace plat {
namespace {

constexpr size_t kKeep = 1000;  // bounded: a runaway report loop cannot eat memory

struct Sink {
  std::mutex mutex;
  std::vector<Report> reports;
  ReportHandler handler;
};
Sink& sink() {
  static Sink* s = new Sink;  // never destroyed: a thread may still report while the process exits
  return *s;
}
std::mutex& g_mutex = sink().mutex;
std::vector<Report>& g_reports = sink().reports;
ReportHandler& g_handler = sink().handler;

}  // namespace

void report(int message_id, std::string text) {
  ReportHandler handler;
  Report r{message_id, std::move(text)};
  {
    std::lock_guard lock(g_mutex);
    if (g_reports.size() >= kKeep) g_reports.erase(g_reports.begin());
    g_reports.push_back(r);
    handler = g_handler;
  }
  if (handler) handler(r);
}

std::vector<Report> take_reports() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_reports, {});
}

size_t report_count() {
  std::lock_guard lock(g_mutex);
  return g_reports.size();
}

ReportHandler set_report_handler(ReportHandler handler) {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_handler, std::move(handler));
}

}  // namespace plat
