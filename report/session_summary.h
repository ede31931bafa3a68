#pragma once
// The closing summary fps-game prints at the end of a session: one short block, read from the
// session report, so a first run reads in one screen. What appeared on screen is the
// market's books (report/ads_report.h), as in the report. A moment reads "shown of walked".
//
//   Session summary (end of script)
//     time      312.4 s of game time, 315.0 s on the real clock, 2.14 s wall time
//     levels    3 played: level 1 won, level 2 won, level 3 failed
//     moments   pause 3 of 4 (1 missed), fail 1 of 1, select 0 of 0 (2 not on this platform)
//     networks  admob 3 interstitial, 1 rectangle; fb 2 banner, 4 native; myinster 1
//     rewards   1
//     log       0 errors, 4 warnings

#include <string>

#include <nlohmann/json.hpp>

namespace fps::app {

std::string session_summary(const nlohmann::json& report);

}  // namespace fps::app
