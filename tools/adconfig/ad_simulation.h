#pragma once
// The publisher's ad simulator: applies configuration documents to a configuration store the
// way the loader chain does, makes the game's own ads object on a headless runtime against
// the simulated ad exchange, and runs placement moments one after another, the player
// closing every full-screen ad a few seconds after it appears. The walks, adapters and SDKs
// are the game's; the simulator only drives the clock and the player, and reads the
// exchange's books and the session report's tally of moments (report/ads_report.h), so a
// moment reads here as it does in the game's report.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adconfig/reader_xml_controller.h"
#include "mediation/placement_watch.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/result.h"
#include "platform/settings.h"
#include "sim/ads/ad_exchange.h"

namespace fps::tool {

struct SimulationDocument {
  std::string path;  // for errors
  std::string xml;   // decrypted
  XMLType kind;
};

struct SimulationSetup {
  std::vector<SimulationDocument> documents;  // in chain order
  std::map<std::string, double> fill;         // network keyword -> fill rate
  std::map<std::string, double> latency;      // network keyword -> seconds
  std::uint64_t seed = 1;
  RuntimePlatform platform = RuntimePlatform::Android;
  std::vector<AdMoment> moments;  // in order, repeats spelled out
  double every = 60;              // seconds of the runtime's clock before each moment
  bool house_ad_cached = false;   // the promotion pictures are in the device's cache already
  bool trace = false;             // keep the session log

  // For the population simulator (all optional):
  // seconds of the runtime's clock before each moment, one per moment; empty: `every` each.
  std::vector<double> waits;
  // The phone's connection at the start; empty: online on a LAN with more than one document.
  std::optional<NetworkReachability> reachability;
  // Sets the market up further once fill and latency are applied (rates per format, say).
  std::function<void(SimAdExchange&)> market;
  // The phone's storage; both given: no scratch folder, and the settings and files written
  // stay with the caller (a player's next session finds them).
  std::shared_ptr<Files> files;
  std::shared_ptr<SettingsStore> settings;
};

// One moment of the run, as it went.
struct SimulatedMoment {
  AdMoment moment = AdMoment::pause;
  std::optional<int> order;       // the order number it walked; empty when it walked nothing
  std::string believed;           // what the walk believed it showed (report/ads_report.h)
  std::string shown;              // what appeared: a keyword, "myinster", "none", "off" or "busy"
  bool fallback = false;          // the show came from the fallback rotation
  bool skipped_platform = false;  // the platform gate skipped the walk
  double time = 0;                // the runtime's real clock when it ran
};

struct SimulationResult {
  bool online = false;  // the chain ran online (more than one document)
  std::vector<SimulatedMoment> moments;
  std::map<std::string, int> shows;  // full-screen shows per network keyword (the market's books),
                                     // "myinster" too
  std::map<std::string, int> loads;  // requests per network keyword, every format
  // The market's books: network keyword -> format name -> counts (formats with traffic).
  std::map<std::string, std::map<std::string, FormatBook>> books;
  int fallbacks = 0;         // moments whose show came from the fallback rotation
  int nothing_shown = 0;     // moments that walked and showed nothing
  int missed = 0;            // moments that believed a network showed while none appeared
  int skipped_platform = 0;  // moments the platform gate skipped
  int outside_moments = 0;   // full-screen shows outside any moment (the chain's first)
  int rewards = 0;           // reward events the rewarded-video screen received
  double simulated_seconds = 0;
  std::string trace;  // the stamped session log, when asked for
};

// "pause*30,fail*10,video" -> the moments in order; errors name the bad item.
Result<std::vector<AdMoment>> parse_moments(const std::string& list);

// Runs the simulation; fails only on a document that does not parse.
Result<SimulationResult> run_simulation(const SimulationSetup& setup);

}  // namespace fps::tool
