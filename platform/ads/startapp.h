#pragma once
// The StartApp SDK as the game sees it: one interstitial (or rewarded) ad at a time, loaded
// and shown through free functions, with listener objects for the events, plus banners.
//
// The SDK starts when first used in a run: it reads its app id from the settings store key
// "StartAppID" then, and a later change of the key does not reach it until the next run.
//
// Listeners are held weakly: the SDK calls a listener only while somebody else still owns
// it, so a listener made on the spot and not kept (`load_ad(mode, make_shared<L>())`) hears
// nothing. Keep listeners as fields of the component they belong to. Events arrive on the
// main thread at the start of a later frame, never inside the call that caused them.

#include <memory>

namespace fps::startapp {

// Hears how a load ends: one of the two calls per load_ad().
class AdEventListener {
 public:
  virtual ~AdEventListener() = default;
  virtual void onReceiveAd() = 0;          // the ad is ready: show_ad() will show it
  virtual void onFailedToReceiveAd() = 0;  // nothing to show from this load
};

// Hears what happens to a shown ad.
class AdDisplayListener {
 public:
  virtual ~AdDisplayListener() = default;
  virtual void adHidden() = 0;     // the ad left the screen (last call for this show)
  virtual void adDisplayed() = 0;  // the ad is on screen
  virtual void adClicked() = 0;    // the user tapped the ad
};

// Kinds of ad a load asks for; the values are the SDK's own.
enum class AdMode { Automatic = 1, Rewarded = 4 };

// Asks for an ad of `mode`; returns at once. The listener (may be empty) hears the outcome.
// A received ad replaces the one of the same mode that was held.
void load_ad(AdMode mode, std::shared_ptr<AdEventListener> listener = nullptr);
// Shows the held Automatic ad (an interstitial; a held Rewarded ad is never shown in its
// place). False (and no listener call) when it is not ready: never loaded, already shown,
// or expired.
bool show_ad(std::shared_ptr<AdDisplayListener> listener);

// Banner kinds and places; the values are the SDK's own.
enum class BannerType { Standard = 1, ThreeD = 2 };
enum class BannerPosition { Bottom = 0, Top = 1 };

// Asks for a banner at `position`; it appears when the network fills it (a later frame) and
// replaces the banner that was there. Nothing is reported when it does not fill.
void add_banner(BannerType type, BannerPosition position);
// Takes the banner at `position` off the screen and drops one still loading there.
void remove_banner(BannerPosition position);

}  // namespace fps::startapp
