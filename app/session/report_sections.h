#pragma once
// Every section of the session report beyond the standard ones, and the watches behind them:
//   "ads"           the exchange's books, the placement moments, their timeline (ads_report.h)
//   "levels"        one entry per level run (level_run.h)
//   "config_chain"  the configuration documents read (chain_report.h)
//   "promo_cache"   the promotion image cache (promo_cache_report.h)
//   "banners"       seconds on screen per network (banner_clock.h)
//   "log"           errors and warnings of the session log (log_digest.h)
//   "speed"         game and real seconds per wall-clock second (wall-clock: differs per run)

#include <memory>

#include "report/banner_clock.h"
#include "report/chain_report.h"
#include "report/log_digest.h"

namespace fps::app {

class Session;
class SessionReport;

class SessionWatches {
 public:
  // Hooks the watches into the session's log and frames; the session must outlive them
  // or be the last to use them.
  void install(Session& session);
  // Adds every section above to `report`.
  void add_sections(SessionReport& report) const;

 private:
  std::shared_ptr<LogDigest> log_ = std::make_shared<LogDigest>();
  std::shared_ptr<ChainWatch> chain_ = std::make_shared<ChainWatch>();
  std::shared_ptr<BannerClock> banners_ = std::make_shared<BannerClock>();
};

}  // namespace fps::app
