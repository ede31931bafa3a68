#pragma once
// The one line every simulated SDK call and event writes, so a session log shows the whole
// waterfall of requests and answers:
//
//   sdk <keyword> <what> <format>[ <placement id>]
//
//   sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, unit_id);
//     -> "sdk admob load interstitial ca-app-pub-1/2"
//   sdk_log(AdNetwork::StartApp, SdkWhat::show, SdkFormat::interstitial);
//     -> "sdk startapp show interstitial"
//
// The placement id is written only by the overload that takes one (calls and events that
// concern a placement); an empty id is written as "" so the line still has four words after
// "sdk" and a reader sees that the call carried an empty id.

#include <string>
#include <string_view>

#include "sim/ads/ad_exchange.h"

namespace fps {

// What happened: a call into the SDK (load ... destroy) or an event out of it (loaded ...).
// `media` is a native ad's pictures arriving after its texts; `expired` a held ad going stale.
enum class SdkWhat { load, show, hide, destroy, loaded, failed, displayed, clicked, closed, rewarded, media, expired };
const char* sdk_what_name(SdkWhat what);

// The ad format the call or event concerns.
enum class SdkFormat { interstitial, video, banner, rectangle, native };
const char* sdk_format_name(SdkFormat format);

// The line itself, without writing it (tests and the benchmark compare against it).
std::string sdk_log_line(AdNetwork network, SdkWhat what, SdkFormat format);
std::string sdk_log_line(AdNetwork network, SdkWhat what, SdkFormat format, std::string_view placement_id);

// Writes the line through the diagnostic log.
void sdk_log(AdNetwork network, SdkWhat what, SdkFormat format);
void sdk_log(AdNetwork network, SdkWhat what, SdkFormat format, std::string_view placement_id);

}  // namespace fps
