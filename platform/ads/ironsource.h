#pragma once
// The ironSource SDK as the game sees it: one agent per run for interstitials, rewarded
// videos and a banner, and events the game subscribes to.
//
// Rewarded videos load on their own (after init, after each shown video, and again some time
// after a failed load); the game only asks whether one is available. Events arrive on the
// main thread at the start of a later frame, never inside the call that caused them.

#include <cstdint>
#include <functional>
#include <string>

namespace fps::ironsource {

// Banner sizes the SDK offers.
enum class BannerSize { BANNER, LARGE, RECTANGLE, SMART };
// Where the banner sits.
enum class BannerPosition { TOP, BOTTOM };

// What the SDK reports about a failure.
struct Error {
  int code = 0;
  std::string description;
};

// A handle for one event handler; 0 is no subscription.
using Subscription = std::uint64_t;

// The SDK's entry point; reach it through agent(). Holds no state of its own: the run does.
class Agent {
 public:
  // Starts the SDK with the app's key (a secret) and begins loading a rewarded video.
  void init(const std::string& app_key);

  // Asks for an interstitial; the answer changes what is_interstitial_ready() says.
  void load_interstitial();
  // An interstitial has loaded, is not shown yet and has not expired.
  bool is_interstitial_ready();
  // Shows the ready interstitial; does nothing when none is ready.
  void show_interstitial();

  // A rewarded video has loaded, is not shown yet and has not expired.
  bool is_rewarded_video_available();
  // Shows the available rewarded video; does nothing when none is available.
  void show_rewarded_video();

  // Asks for a banner at `position`; it goes on screen as soon as it loads and replaces the
  // banner that was there.
  void load_banner(BannerSize size, BannerPosition position);
  // Puts the loaded banner back on screen; does nothing without one.
  void display_banner();
  // Takes the banner off the screen; it stays loaded for display_banner().
  void hide_banner();
  // Drops the banner and any banner load in flight.
  void destroy_banner();

  // Events. A handler runs on the main thread each time the event happens, until it is
  // unsubscribed; unsubscribing inside a handler is allowed.
  Subscription subscribe_rewarded_video_ad_ended(std::function<void()> handler);  // watched to the end
  Subscription subscribe_banner_ad_loaded(std::function<void()> handler);
  Subscription subscribe_banner_ad_load_failed(std::function<void(const Error& error)> handler);
  // Removes one handler; unknown or already removed handles are fine.
  void unsubscribe(Subscription subscription);
};

// The running runtime's agent.
Agent& agent();

}  // namespace fps::ironsource
