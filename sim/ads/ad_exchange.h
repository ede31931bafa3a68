#pragma once
// SimAdExchange: the one simulated ad market behind every simulated ad SDK of a run. The SDK
// surfaces in platform/ads/ turn their calls into requests here; tests and the headless game
// set the market up and read back what was asked for and what was shown.
//
// Limitations: no real network traffic, creative, pricing, targeting, frequency capping or
// consent. A request either fills or fails, decided by a scripted outcome or by one seeded
// draw against the network's fill rate; latency is a fixed number of seconds of the runtime's
// real clock (never the wall clock, never game time). Banners and native ads are only ad
// tokens on a list, with no size or layout. The "screen" is a stack of full-screen ads that a
// test or the autoplayer closes (close_top()), or that closes itself after the network's ad
// duration; tapping is click_top(). Nothing persists between runs.
//
// A full-screen ad is an activity in front of the app: while the screen holds one the
// runtime runs no frame (Runtime::add_cover), and the log says "device: app paused" when the
// first one goes up and "device: app resumed" when the last one goes.
//
// For SDKs that report more than a load and a close: a filled ad that expires unshown is
// reported to the sink of its request (ad_expired), in the first poll at or after its expiry;
// a shown ad can break off while playing (fail_top(), as a test or the autoplayer decides),
// and an SDK can report a show that could not start (fail_show()); both reach the sink as
// ad_show_failed.
//
//   SimAdExchange& ex = ad_exchange();
//   ex.network_settings(AdNetwork::AudienceNetwork).latency = 1.0;
//   ex.script(AdNetwork::AudienceNetwork, {Outcome::fail("No fill"), Outcome::fill()});

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads/network_keywords.h"
#include "runtime/random_source.h"

namespace fps {

class Runtime;

// The networks the game mediates between; network_key() gives each its keyword.
enum class AdNetwork {
  AudienceNetwork,  // "fb"
  StartApp,         // "startapp"
  AdMob,            // "admob"
  UnityAds,         // "unityad"
  AdColony,         // "adcolony"
  AppLovin,         // "applovin"
  IronSource,       // "irns"
  Chartboost,       // "cb"
};
inline constexpr int kAdNetworkCount = 8;  // every value of AdNetwork, for tables over all of them
// The network's row in the keyword table (platform/ads/network_keywords.h), and its keyword.
KeywordNetwork keyword_network(AdNetwork network);
const char* network_key(AdNetwork network);
// The simulated network a keyword selects; nothing for other text and for the house card,
// which is not an ad network.
std::optional<AdNetwork> network_of_key(std::string_view keyword);

// What a request asks for.
enum class AdKind { Interstitial, RewardedVideo, Banner, Native };
const char* kind_name(AdKind kind);  // "interstitial", "rewarded video", "banner", "native"

// The formats (platform/ads/network_keywords.h) a request is counted and filled as: its kind,
// with the medium rectangle told apart from other banners (the SDK says which when it asks).
inline constexpr int kAdFormatCount = 5;
inline constexpr AdFormat kAdFormats[kAdFormatCount] = {AdFormat::Interstitial, AdFormat::RewardedVideo,
                                                        AdFormat::Banner, AdFormat::Rectangle, AdFormat::Native};
int format_index(AdFormat format);         // its place in kAdFormats
const char* format_name(AdFormat format);  // "interstitial", "video", "banner", "rectangle", "native"
std::optional<AdFormat> format_of_name(std::string_view name);
AdFormat format_of(AdKind kind);  // a banner kind counts as "banner"

// What the exchange counted for one network and format over the run.
struct FormatBook {
  int requests = 0;
  int fills = 0;       // outcomes delivered as filled
  int failures = 0;    // outcomes delivered as failed (unknown ids included)
  int shows = 0;       // ads put on screen (full-screen; banner, rectangle: seen through a frame;
                       // native: impressions)
  int clicks = 0;      // taps on a full-screen ad or a native panel
  int rewards = 0;     // rewarded videos closed after being watched to the end
  double seconds = 0;  // real seconds on screen of banners, rectangles and native panels
};

// A filled ad, as the exchange knows it; 0 is no ad.
using AdId = std::uint64_t;

// How the market behaves for one network. Change the fields in place through
// SimAdExchange::network_settings().
struct NetworkSettings {
  double fill_rate = 1.0;  // 0..1: the chance that an unscripted request fills
  // A fill rate of its own for one format (by format_index); empty: fill_rate.
  std::array<std::optional<double>, kAdFormatCount> format_fill_rate;
  double latency = 0.5;  // seconds of real time from request to outcome (0: the next frame)
  // A latency of its own for one format (by format_index); empty: latency.
  std::array<std::optional<double>, kAdFormatCount> format_latency;
  std::string no_fill_error = "No fill";  // error text of an unscripted request that does not fill
  double expiry = 3600;                   // seconds of real time a filled ad stays showable; <= 0: never expires
  double ad_duration = 0;                 // seconds of real time a shown ad stays before it closes itself
                                          // (watched to the end); <= 0: it stays until close_top()
  std::vector<std::string> accepted_ids;  // placement ids the network knows; empty: any non-empty id
  std::vector<std::string> rewarded_ids;  // for SDKs that tell a rewarded zone only by its id
                                          // (AdColony): the zones whose ads are rewarded videos
};

// The events an SDK object hears from the exchange. The exchange holds sinks weakly: a sink
// that is gone when its event comes due misses it, and a filled ad nobody hears is dropped.
class AdEventSink {
 public:
  virtual ~AdEventSink() = default;
  virtual void ad_loaded(AdId /*ad*/) {}                        // the request filled
  virtual void ad_failed(const std::string& /*error*/) {}       // the request failed, with this text
  virtual void ad_displayed() {}                                // the shown ad is on screen
  virtual void ad_clicked() {}                                  // the user tapped it
  virtual void ad_closed(bool /*watched_to_end*/) {}            // it left the screen
  virtual void ad_expired(AdId /*ad*/) {}                       // a filled, unshown ad expired (heard
                                                                // by the sink of its request)
  virtual void ad_show_failed(const std::string& /*error*/) {}  // the show broke off or never started
};

// One request, as made.
struct AdRequest {
  AdNetwork network;
  std::string placement_id;
  AdKind kind;
  double real_time;  // the runtime's real clock when it was made
  AdFormat format = AdFormat::Interstitial;
};

// One ad that went on screen (full-screen, banner, or a native panel's impression).
struct AdShow {
  AdNetwork network;
  std::string placement_id;
  AdKind kind;
  double real_time;
  AdFormat format = AdFormat::Interstitial;  // as its book counts it
};

// A full-screen ad currently on the simulated screen.
struct ScreenAd {
  AdId ad;
  AdNetwork network;
  std::string placement_id;
  AdKind kind;
  double shown_at;  // real time
};

// A banner currently on screen; one per network and position.
struct BannerAd {
  AdId ad;
  AdNetwork network;
  std::string placement_id;
  std::string position;                // the SDK's own word: "bottom", "top", ...
  std::string style;                   // the SDK's banner kind: "standard", "3d", ...
  bool visible = true;                 // false while the SDK keeps it hidden (it holds its place)
  AdFormat format = AdFormat::Banner;  // a medium rectangle is "rectangle"
  AdKind kind = AdKind::Banner;
  // It stayed visible through a frame: booked as a show. A banner hidden before the frame
  // after its show ends (an SDK that shows on load, a game that hides it at once) never
  // reached the screen and is not booked until it is shown and seen.
  bool seen = false;
};

// One per runtime (see ad_exchange()); SDK objects keep it only as a weak_ptr, so it goes
// with its runtime while ads made in that run may still be alive.
class SimAdExchange : public std::enable_shared_from_this<SimAdExchange> {
 public:
  // What a scripted request does.
  struct Outcome {
    bool filled = true;
    std::string error;              // the failure text when not filled
    std::optional<double> latency;  // seconds of real time; empty: the network's latency

    static Outcome fill() { return Outcome{}; }
    static Outcome fail(std::string error) { return Outcome{false, std::move(error), {}}; }
    // The same outcome, arriving after `seconds` of real time instead.
    Outcome after(double seconds) const {
      Outcome later = *this;
      later.latency = seconds;
      return later;
    }
  };

  // Made by ad_exchange(); the random draws of each network are seeded from `seed`.
  SimAdExchange(Runtime& runtime, std::uint64_t seed);
  SimAdExchange(const SimAdExchange&) = delete;
  SimAdExchange& operator=(const SimAdExchange&) = delete;

  // --- Setting the market up (tests, the headless game)
  NetworkSettings& network_settings(AdNetwork network);
  // Re-seeds every network's draws: the same seed and the same requests give the same fills.
  void set_seed(std::uint64_t seed);
  // Queues outcomes for the next requests of `network`, after any queued before. Requests
  // for a placement id with a script of its own use that one first. An outcome is settled
  // when its request is made, so a script reaches only requests made after it.
  void script(AdNetwork network, std::vector<Outcome> outcomes);
  void script(AdNetwork network, const std::string& placement_id, std::vector<Outcome> outcomes);

  // --- What the SDK surfaces call
  // Asks for an ad; the outcome reaches `sink` from the poller of a later frame, once the
  // latency has passed. A placement id the network does not know (empty, or not accepted)
  // fails with an error naming it, and uses up no scripted outcome. Returns the request's
  // index in requests().
  // `format` tells a medium rectangle from a banner; empty: format_of(kind).
  std::size_t request(AdNetwork network, std::string placement_id, AdKind kind, std::weak_ptr<AdEventSink> sink,
                      std::optional<AdFormat> format = std::nullopt);
  // Filled, not shown, not discarded, and not expired.
  bool is_valid(AdId ad) const;
  // Puts a valid full-screen ad on top of the screen; `sink` hears displayed (next frame),
  // clicked and closed. False when the ad is not valid.
  bool show(AdId ad, std::weak_ptr<AdEventSink> sink);
  // Puts a valid banner ad at `position`, replacing the network's banner there. Its show is
  // booked at the next poll that finds it visible (BannerAd::seen).
  bool show_banner(AdId ad, std::string position, std::string style);
  // Takes the network's banner at `position` off; false when there was none.
  bool remove_banner(AdNetwork network, const std::string& position);
  // Hides or shows the network's banner at `position` in place; false when there is none.
  bool set_banner_visible(AdNetwork network, const std::string& position, bool visible);
  // Forgets a held ad (an SDK object disposed or destroyed); unknown ids are fine.
  void discard(AdId ad);
  // A show the SDK could not start: `sink` hears ad_show_failed(error) in the next poll.
  void fail_show(std::weak_ptr<AdEventSink> sink, std::string error);
  // A native panel of a held ad was seen (its impression): counted as a show, and its
  // seconds on screen run while it is visible until the ad is discarded. False when the ad
  // is not held.
  bool book_impression(AdId ad);
  // A tap on a native panel of a held ad.
  void book_click(AdId ad);
  // Whether a seen native ad's panel is on screen now (the SDK tells after every frame);
  // hidden, its seconds stop.
  void set_native_visible(AdId ad, bool visible);

  // The next show() of a full-screen ad of `network` does not reach the screen, however
  // ready the ad was: the ad is spent, show() returns false and the sink hears
  // ad_show_failed(error). For tests of what the mediation believes against what appeared.
  void fail_next_show(AdNetwork network, std::string error);

  // --- Reading back and acting as the user
  const std::vector<AdRequest>& requests() const { return requests_; }
  int request_count(AdNetwork network) const;
  const std::vector<AdShow>& shown() const { return shown_; }
  // The counts of one network and format so far.
  const FormatBook& book(AdNetwork network, AdFormat format) const;
  // Full-screen ads on screen, bottom first: back() is the one the user sees.
  std::vector<ScreenAd> screen() const;
  // Whether a full-screen ad is on screen: the app behind it gets no frame.
  bool covers_app() const { return !screen_.empty(); }
  const std::vector<BannerAd>& banners() const { return banners_; }
  // Real seconds each network's banners (rectangles too) were visible, per position: the
  // same seconds its books count, told apart by where they stood.
  const std::map<std::pair<AdNetwork, std::string>, double>& banner_seconds() const { return banner_seconds_; }
  // Closes the ad on top; its sink hears closed in the next frame. False when the screen is
  // empty. `watched_to_end` false is a user skipping a video (no reward).
  bool close_top(bool watched_to_end = true);
  // The user taps the ad on top; its sink hears clicked in the next frame.
  bool click_top();
  // The ad on top breaks off while playing: it leaves the screen and its sink hears
  // ad_show_failed(error), not closed, in the next frame. False when the screen is empty.
  bool fail_top(std::string error);

  // Delivers what is due. Registered as a poller of the runtime: runs at the start of every
  // frame, before the main-thread queue.
  void poll();
  // Full-screen ads whose duration is over close themselves (watched to the end); their
  // sinks hear it in the next poll. Run by poll(), and by the runtime in the steps in which
  // the screen covers the app (see Runtime::add_cover): the app gets no frame then.
  void close_finished_ads();

 private:
  enum class EventKind { Loaded, Failed, Displayed, Clicked, Closed, ShowFailed };
  struct PendingEvent {
    double due = 0;           // real time
    std::uint64_t order = 0;  // ties in `due` go in the order queued
    EventKind kind = EventKind::Loaded;
    std::weak_ptr<AdEventSink> sink;
    std::string error;
    bool watched = false;
    std::size_t request = 0;  // for Loaded: index in requests_
  };
  struct HeldAd {
    AdNetwork network;
    std::string placement_id;
    AdKind kind;
    double expires_at;  // real time; < 0: never
    AdFormat format = AdFormat::Interstitial;
    std::weak_ptr<AdEventSink> sink;  // the request's sink: hears the expiry
  };
  struct ScreenEntry {
    ScreenAd ad;
    std::weak_ptr<AdEventSink> sink;
    AdFormat format = AdFormat::Interstitial;
  };
  struct NetworkState {
    NetworkSettings settings;
    RandomSource random{0};
    std::deque<Outcome> script;
    std::map<std::string, std::deque<Outcome>> placement_scripts;
    std::deque<std::string> failed_shows;  // errors of the next shows that fail
  };
  struct NativeOnScreen {
    AdNetwork network;
    AdFormat format;
    bool visible = true;
  };

  double now() const;
  NetworkState& state(AdNetwork network);
  Outcome decide(AdNetwork network, const std::string& placement_id, AdFormat format);
  FormatBook& book_of(AdNetwork network, AdFormat format);
  PendingEvent& queue(EventKind kind, std::weak_ptr<AdEventSink> sink, double due);
  void close_entry(std::size_t index, bool watched_to_end);
  // Takes an entry off the screen; the app resumes when the last one goes.
  ScreenEntry take_off_screen(std::size_t index);

  Runtime* runtime_;  // the runtime this exchange belongs to; it outlives the exchange
  std::vector<NetworkState> networks_;
  std::vector<AdRequest> requests_;
  std::vector<AdShow> shown_;
  std::array<FormatBook, kAdNetworkCount * kAdFormatCount> books_{};
  std::vector<PendingEvent> pending_;
  std::map<AdId, HeldAd> held_;
  std::vector<ScreenEntry> screen_;
  std::vector<BannerAd> banners_;
  std::map<std::pair<AdNetwork, std::string>, double> banner_seconds_;
  std::map<AdId, NativeOnScreen> natives_;  // native ads seen, until discarded
  std::optional<double> last_poll_;         // real time of the last poll: seconds on screen
  std::uint64_t next_order_ = 1;
  AdId next_ad_ = 1;
};

// The running runtime's exchange, made on first use (which registers its poller with the
// runtime). A new runtime starts with a new exchange.
SimAdExchange& ad_exchange();

}  // namespace fps
