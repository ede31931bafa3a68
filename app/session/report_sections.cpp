#include "app/session/report_sections.h"

#include "report/ads_report.h"
#include "app/scenes/level_run.h"
#include "report/promo_cache_report.h"
#include "app/session/session.h"
#include "report/session_report.h"

namespace fps::app {
namespace {

nlohmann::json per_wall_second(double value, double wall_seconds) {
  if (wall_seconds <= 0) return nullptr;
  return value / wall_seconds;
}

}  // namespace

void SessionWatches::install(Session& session) {
  session.set_log_observer([log = log_, chain = chain_](double real_seconds, const std::string& line) {
    log->add(real_seconds, line);
    chain->add(real_seconds, line);
  });
  // A frame's length is what the real clock moved (1/60 s headless, the refresh in a window).
  session.add_frame_observer([banners = banners_, last = session.runtime().real_time()](Session& s) mutable {
    s.runtime().make_current();
    const double now = s.runtime().real_time();
    banners->sample(now - last);
    last = now;
  });
}

void SessionWatches::add_sections(SessionReport& report) const {
  add_ads_section(report);
  report.add("levels", [](ReportSubject& s) {
    s.runtime().make_current();
    return levels_section(level_runs.get());
  });
  report.add("config_chain", [chain = chain_](ReportSubject& s) { return chain->section(s); });
  report.add("promo_cache", [](ReportSubject& s) { return promo_cache_section(s); });
  report.add("banners", [banners = banners_](ReportSubject&) { return banners->section(); });
  report.add("log", [log = log_](ReportSubject&) { return log->section(); });
  report.add("speed", [](ReportSubject& s) {
    const double wall = s.wall_seconds();
    return nlohmann::json{{"game_seconds_per_wall_second", per_wall_second(s.runtime().game_time(), wall)},
                          {"real_seconds_per_wall_second", per_wall_second(s.runtime().real_time(), wall)},
                          {"frames_per_wall_second", per_wall_second(static_cast<double>(s.runtime().frame_count()), wall)}};
  });
}

}  // namespace fps::app
