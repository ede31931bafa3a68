#pragma once
// The AdMob SDK as the game sees it: banner views (a size and a place on screen), full-screen
// interstitials, and the one rewarded-video object the SDK shares with the whole app.
//
// Every outcome arrives later, as an event on the main thread at the start of a frame; no
// event ever runs inside the call that caused it. Events are lists of handlers: adding a
// handler twice makes it run twice, so attach once per object. A handler may add or remove
// handlers, or destroy the object, while it runs. Once an object is destroyed nothing more
// reaches its handlers.

#include <memory>
#include <string>

#include "platform/event.h"

namespace fps::admob {

namespace detail {
struct BannerLink;
struct InterstitialLink;
struct RewardedLink;
}  // namespace detail

// Events are platform Events (platform/event.h): subscribe() returns a token for
// unsubscribe(), and a handler owned by a component ends with it.
template <class... Args>
using AdEvent = Event<Args...>;

// An ad request. The game sends empty ones: no keywords, no test devices.
struct AdRequest {};

// Banner sizes in density-independent pixels.
struct AdSize {
  int width = 0;
  int height = 0;

  static AdSize standard_banner() { return {320, 50}; }    // the standard top or bottom banner
  static AdSize medium_rectangle() { return {300, 250}; }  // the boxed ad of menu screens
};

// Where a banner view sits on screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* position_name(AdPosition position);  // "top", "bottom", "top-left", ...

// The reward of a watched video, as the network reports it.
struct Reward {
  std::string type;
  double amount = 0;
};

// A banner view: loads one banner for its unit id and shows it at its place as soon as it
// has loaded (no show call needed). hide() and show() keep the loaded banner in place; a view
// hidden before its banner arrives stays hidden when it does. Loading again replaces the
// banner when the new one arrives. Not copyable: hold it by pointer.
class BannerView {
 public:
  BannerView(std::string unit_id, AdSize size, AdPosition position);
  ~BannerView();  // destroys the view
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  AdEvent<> on_loaded;
  AdEvent<const std::string&> on_failed_to_load;  // with the network's message
  AdEvent<> on_opening;                           // the user tapped it and it opened an overlay
  AdEvent<> on_closed;                            // the overlay closed
  AdEvent<> on_leaving_application;               // the tap took the user out of the app

  void load(const AdRequest& request);
  void show();
  void hide();
  // Takes the banner off the screen and drops every event still to come; the view stays
  // usable only as a husk (loads do nothing).
  void destroy();

  const std::string& unit_id() const { return unit_id_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool visible() const { return visible_; }

 private:
  friend struct detail::BannerLink;
  std::string unit_id_;
  AdSize size_;
  AdPosition position_;
  bool visible_ = true;
  std::shared_ptr<detail::BannerLink> link_;  // the exchange holds this only weakly
};

// A full-screen ad for one unit id. Loading again while an ad is held replaces it when the
// new one arrives. Not copyable: hold it by pointer.
class InterstitialAd {
 public:
  explicit InterstitialAd(std::string unit_id);
  ~InterstitialAd();  // destroys the ad
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  AdEvent<> on_loaded;
  AdEvent<const std::string&> on_failed_to_load;  // with the network's message
  AdEvent<> on_opening;                           // the shown ad is on screen
  AdEvent<> on_closed;                            // the shown ad left the screen
  AdEvent<> on_leaving_application;               // a tap on it took the user out of the app

  void load(const AdRequest& request);
  // Loaded, not shown yet, and not expired.
  bool is_loaded() const;
  // Puts the loaded ad on screen; does nothing when is_loaded() is false.
  void show();
  // Whether this ad has been put on screen and not closed yet.
  bool on_screen() const;
  // Drops the held ad and every event still to come. An ad already on screen stays there
  // until it closes, but its events reach nobody.
  void destroy();

  const std::string& unit_id() const { return unit_id_; }

 private:
  friend struct detail::InterstitialLink;
  std::string unit_id_;
  std::shared_ptr<detail::InterstitialLink> link_;
};

// The SDK's one rewarded-video object, shared by everyone in the app (shared()). Each load
// names its unit id; a watched video raises on_rewarded, then on_closed.
class RewardedVideo {
 public:
  // The shared object of the running app (a new one in every run).
  static std::shared_ptr<RewardedVideo> shared();
  ~RewardedVideo();
  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  AdEvent<> on_loaded;
  AdEvent<const std::string&> on_failed_to_load;  // with the network's message
  AdEvent<> on_opening;
  AdEvent<> on_closed;
  AdEvent<const Reward&> on_rewarded;  // the video was watched to the end
  AdEvent<> on_leaving_application;

  void load(const AdRequest& request, const std::string& unit_id);
  bool is_loaded() const;
  // Puts the loaded video on screen; does nothing when is_loaded() is false.
  void show();

 private:
  friend struct detail::RewardedLink;
  RewardedVideo();
  std::string unit_id_;  // of the last load
  std::shared_ptr<detail::RewardedLink> link_;
};

}  // namespace fps::admob
