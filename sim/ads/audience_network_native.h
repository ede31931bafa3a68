#pragma once
// How the simulated Audience Network serves native ads beyond what the exchange decides
// (fill or fail, latency, expiry): when the media of a loaded ad arrives, when the
// impression follows, and what the ad says. Per run; tests and the headless game change the
// fields in place.
//
//   NativeAdSettings& native = native_ad_settings();
//   native.media_delay_for["fb-native-1"] = -1;  // this placement's media never comes
//   native.creatives.push_back({"Tank Wars", "2M players", "Roll out.", "Sponsored", "Play"});

#include <deque>
#include <map>
#include <string>

namespace fps {

// The texts of one native ad.
struct NativeCreative {
  std::string advertiser_name;
  std::string social_context;
  std::string body;
  std::string sponsored;
  std::string call_to_action;
};

struct NativeAdSettings {
  // Seconds of real time from the loaded event to the media-downloaded event; below 0 the
  // media never comes. Whatever the delay, the media comes in a later frame than loaded.
  double media_delay = 0.3;
  std::map<std::string, double> media_delay_for;  // by placement id, before media_delay
  // Seconds of real time from the moment an ad has both its media and its clickable areas
  // to its impression (again never in the same frame).
  double impression_delay = 0;
  // Texts for the next ads that load, in order; when empty the network picks from its own.
  std::deque<NativeCreative> creatives;
};

// The running runtime's settings (a new runtime starts from the defaults above).
NativeAdSettings& native_ad_settings();

}  // namespace fps
