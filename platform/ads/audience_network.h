#pragma once
// The Audience Network SDK as the game sees it: full-screen interstitials and rewarded videos.
//
// Every outcome arrives later, as a callback on the main thread at the start of a frame; no
// callback ever runs inside the call that caused it. An ad object may be destroyed at any
// time, even while its load is in flight or inside one of its own callbacks: from then on
// nothing reaches it.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace fps::audience_network {

namespace detail {
struct AdLink;
}

// What interstitials and rewarded videos share. Not copyable or movable: the SDK keeps a way
// back to this very object, so hold it by pointer (the caller's field owns it).
class FullScreenAd {
 public:
  virtual ~FullScreenAd();
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  // Callbacks; an empty one is skipped. Replacing a callback inside a callback is allowed.
  std::function<void()> on_loaded;                          // an ad is ready: show() will work
  std::function<void(const std::string& error)> on_failed;  // the load failed, with the network's text
  std::function<void()> on_impression;                      // the shown ad is on screen
  std::function<void()> on_clicked;                         // the user tapped the shown ad
  std::function<void()> on_closed;                          // the shown ad left the screen

  // Ties the ad's events to a scene object: once that object is destroyed the ad delivers
  // nothing more. An ad that is never registered delivers its events regardless.
  void register_for_ad_view(const Ref<SceneObject>& view);
  // Asks the network for an ad and returns at once; on_loaded or on_failed follows in a
  // later frame. An empty placement id is still sent and fails there. Loading again while an
  // ad is held replaces that ad when the new one arrives. Does nothing after dispose().
  void load_ad();
  // Loaded, not shown yet, and not expired.
  bool is_valid() const;
  // Puts the loaded ad on screen; false (and nothing happens) when is_valid() is false.
  bool show();
  // Drops the loaded ad and every callback still to come; the object stays usable as a husk.
  void dispose();
  const std::string& placement_id() const { return placement_id_; }

 protected:
  enum class Format { Interstitial, RewardedVideo };
  FullScreenAd(std::string placement_id, Format format);

 private:
  friend struct detail::AdLink;
  // Called when a shown ad was watched to the end, before on_closed.
  virtual void watched_to_end() {}

  std::string placement_id_;
  std::shared_ptr<detail::AdLink> link_;  // the SDK side holds this only weakly
};

// A full-screen ad shown at a break in the game.
class InterstitialAd final : public FullScreenAd {
 public:
  explicit InterstitialAd(std::string placement_id);
};

// A video ad the user watches for a reward.
class RewardedVideoAd final : public FullScreenAd {
 public:
  explicit RewardedVideoAd(std::string placement_id);

  // The video was watched to the end (the reward is earned); runs before on_closed.
  std::function<void()> on_complete;

 private:
  void watched_to_end() override;
};

}  // namespace fps::audience_network
