#pragma once
// Where reports go that would end the process or stop it with a modal box
// in an interactive build: kernel assertions and other internal diagnostics.
// Reports are kept (most recent last) so that tests and the host can read
// them; a handler may be installed to show them as well. Never ends the process.
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct Report {
  int message_id;    // numbered message the report is shown as (e.g. -19575)
  std::string text;  // the formatted text
};

using ReportHandler = std::function<void(const Report&)>;

void report(int message_id, std::string text);
std::vector<Report> take_reports();  // returns and clears the kept reports
size_t report_count();
// Installs a handler called for every report (besides keeping it);
// returns the previous one. Pass nullptr to remove.
ReportHandler set_report_handler(ReportHandler handler);

}  // namespace plat
