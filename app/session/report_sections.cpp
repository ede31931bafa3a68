/*
 * Collects figures while a session runs and turns them into report sections when it is over.
 * install hooks observers into the session, which feed its log lines and frames to the watches.
 * add_sections registers one function per section, and each reads its watch or the runtime when
 * the report is built.
 */
#include "app/session/report_sections.h"

#include "app/scenes/level_run.h"
#include "app/session/session.h"
#include "report/ads_report.h"
#include "report/promo_cache_report.h"
#include "report/session_report.h"

namespace fps::app {
namespace {

nlohmann::json per_wall_second(double value, double wall_seconds) {
  // A rate over no time becomes a JSON null instead of a division by zero. For example, 120 game
  // seconds in 4 wall seconds give 30.
  if (wall_seconds <= 0) return nullptr;
  return value / wall_seconds;
}

}  // namespace

void SessionWatches::install(Session& session) {
  // The watches are captured as shared pointers, so they live as long as the observer does. The
  // session is captured by reference and must still exist whenever a line is logged.
  session.set_log_observer([log = log_, chain = chain_, &session](double real_seconds, const std::string& line) {
    log->add(real_seconds, line);
    session.runtime().make_current();  // the chain watch reads the configuration store
    chain->add(real_seconds, line);
  });
  frames_ = std::make_shared<FrameStats>(session.windowed());
  session.add_frame_observer([frames = frames_, chain = chain_](Session& s) {
    s.runtime().make_current();
    const double now = s.runtime().real_time();
    chain->note_frame(s.device().reachability() != NetworkReachability::NotReachable);
    // A window's first frame has no frame before it to be timed from.
    if (!s.windowed() || s.last_frame_seconds() > 0) frames->add(now, s.last_frame_seconds());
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
  report.add("banners", [](ReportSubject& s) {
    s.runtime().make_current();
    return banners_section(ad_exchange());
  });
  report.add("log", [log = log_](ReportSubject&) { return log->section(); });
  // Replaces the standard report's frame count with the section that holds it.
  if (frames_) {
    report.add("frames", [frames = frames_](ReportSubject& s) { return frames->section(s.runtime().frame_count()); });
  }
  report.add("speed", [](ReportSubject& s) {
    // Read once, so that all three rates share the same divisor.
    const double wall = s.wall_seconds();
    return nlohmann::json{
        {"game_seconds_per_wall_second", per_wall_second(s.runtime().game_time(), wall)},
        {"real_seconds_per_wall_second", per_wall_second(s.runtime().real_time(), wall)},
        {"frames_per_wall_second", per_wall_second(static_cast<double>(s.runtime().frame_count()), wall)}};
  });
}

}  // namespace fps::app
