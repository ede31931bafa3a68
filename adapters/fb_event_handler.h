#pragma once
// FBEventHandler: the Audience Network interstitial for the mediation controller ("fb"), and
// an Audience Network rewarded video that nothing in the game shows yet. The interstitial
// walks three placement ids: after a failure the next load uses the next tier, and the first
// load that succeeds starts the walk again at the first id.
//
// Only the ad object made by the latest load may move the flags: a load superseded by a newer
// one is disposed at once, and any answer of it that was still due is ignored. An ad that is
// on screen is kept until it closes, so its impression and click still arrive. The
// component sits on the ads object and lives as long as the process.

#include <memory>
#include <string>
#include <vector>

#include "mediation/network_roles.h"
#include "platform/ads/audience_network.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class FBEventHandler : public Component, public InterstitialRole {
 public:
  static inline ProcessStatic<Ref<FBEventHandler>> instance;  // the latest one created

  // The settings-store key of the rewarded video's placement id (nothing writes it yet).
  static constexpr const char* kVideoIdKey = "FBVideo_ID";

  std::unique_ptr<audience_network::InterstitialAd> interstitialAd;    // made by the latest load
  std::unique_ptr<audience_network::RewardedVideoAd> rewardedVideoAd;  // made by the latest load

  bool is_Available_Interest = false;     // an interstitial has loaded and not been shown since
  bool is_Available_RewardVideo = false;  // a rewarded video has loaded and not been shown since
  bool firstIDcheck = false;              // the first placement id failed since the last successful load
  bool secondIDcheck = false;             // the second placement id failed since the last successful load

  // --- interstitial, for the mediation controller
  // Replaces interstitialAd with a new one for get_fbid() and loads it. An empty id is never
  // asked for: its tier counts as failed at once (one line) and the next tier is tried.
  void LoadInterstitial();
  // Shows the loaded interstitial and loads the next one; does nothing while not ready.
  void ShowInterstitial();
  // FB_InterId, FB_2InterId or FB_3InterId, by the two checks; once all three have failed,
  // the last of them that is not empty. Empty without a store.
  std::string get_fbid() const;

  // --- rewarded video (its completion is not observed: it rewards nothing)
  void LoadRewardedVideo();
  void ShowRewardedVideo();  // shows a loaded video and loads the next; else nothing

  // --- what the mediation walk asks (network_roles.h)
  bool interstitial_ready() override { return is_Available_Interest; }
  void show_interstitial() override { ShowInterstitial(); }
  // LoadInterstitial(), unless a request for the same id is still under way (kept).
  void load_interstitial() override;

 protected:
  void on_created() override;    // singleton, the walk's "fb" slot, kept across loads
  void on_started() override;    // flags down; on Android the first interstitial load
  void on_destroyed() override;  // disposes the interstitial; nothing reaches it afterwards

 private:
  // Moves a shown ad aside until it closes, so that its remaining events still arrive.
  void keep_on_screen(std::unique_ptr<audience_network::FullScreenAd> ad);
  void release_from_screen(const audience_network::FullScreenAd* ad);

  std::string tier_id(int tier) const;  // the store's id of tier 1, 2 or 3
  int tier() const;                     // the tier the two checks point at
  // After a failed tier: asks the next tier that has an id; past the third, nothing.
  void next_tier();
  void load_tier(const std::string& id);  // the load of LoadInterstitial() for that id
  void drop_interstitial();               // lets the current load go, answered or not

  std::vector<std::unique_ptr<audience_network::FullScreenAd>> on_screen_;  // shown, not closed
  bool interstitial_loading_ = false;     // the current interstitial's load has not answered
  unsigned interstitial_generation_ = 0;  // bumped by every LoadInterstitial()
  unsigned video_generation_ = 0;         // bumped by every LoadRewardedVideo()
};

}  // namespace fps
