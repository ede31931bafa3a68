#pragma once
// The script commands of the simulated ad market and of the player in front of an ad:
//
//   fill NET RATE            fill rate 0..1 of a network for every format
//   fill NET FORMAT RATE     ... for one format: interstitial, video, banner, rectangle, native
//   latency NET S            seconds from a request to its answer
//   next NET fill            the outcome of that network's next request
//   next NET fail TEXT       ... a failure with the error text TEXT
//   close-ad                 the player closes the top full-screen ad (a video is skipped)
//   click-ad                 the player taps the top full-screen ad
//   finish-ad                the top full-screen ad is watched to the end, then closes
//
// NET is a network keyword ("admob", "fb", "unityad", "adcolony", "applovin", "startapp",
// "irns", "cb"). The market commands run no frame; the three player commands run one frame
// (the frame that hears the ad's answer). With no full-screen ad up, close-ad closes the house
// card if it is up (as the back key does) and otherwise logs "script: no ad on screen".

#include "app/session/script.h"

namespace fps::app {

void add_ad_commands(CommandTable& table);

}  // namespace fps::app
