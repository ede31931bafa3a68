#pragma once
// AdColonyAdsEventHandler: AdColony for the mediation controller, under "adcolony". Two zones
// of one app: the interstitial zone AdcolonyId and the rewarded-video zone AdcolonyIdVideo. It
// keeps the last filled ad of each zone and a ready flag per zone, which the controller reads
// to show or to request; it never requests or shows on its own after start. Android only:
// elsewhere it stays idle with both flags false.
//
// Events are told apart by zone (the interstitial zone is tested first). Only the ad a zone
// holds now moves that zone's flag: an ad it replaced is let go at once, or, when it is on
// screen, as soon as it closes, and nothing it reports reaches the flags.

#include <string>
#include <vector>

#include "mediation/network_roles.h"
#include "platform/ads/adcolony.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class AdColonyAdsEventHandler : public Component, public InterstitialRole, public VideoRole {
 public:
  static inline ProcessStatic<Ref<AdColonyAdsEventHandler>> instance;  // the latest one created

  adcolony::Ad _ad;                   // the last filled ad of the interstitial zone
  adcolony::Ad video_ad;              // the last filled ad of the rewarded-video zone
  bool is_Available_interst = false;  // filled, and not closed, expired or failed since
  bool is_Available_video = false;

  void PlayAd();             // shows _ad if there is one
  void RequestAd();          // asks for the interstitial zone, with the zone's own settings
  void Play_VideoAd();       // shows video_ad if there is one
  void Adcolony_Videoads();  // asks for the video zone, with both pop-ups off

  // The SDK's events, as the subscriptions made at start deliver them.
  void on_ad_filled(const adcolony::Ad& ad);
  void on_ad_expiring(const adcolony::Ad& ad);
  void on_ad_closed(const adcolony::Ad& ad);
  void on_request_failed(const std::string& zone_id);
  void on_reward_granted(const adcolony::Reward& reward);

  // --- the controller's roles
  bool interstitial_ready() override { return is_Available_interst; }
  void show_interstitial() override { PlayAd(); }
  void load_interstitial() override { RequestAd(); }
  bool video_ready() override { return is_Available_video; }
  void show_video() override { Play_VideoAd(); }
  void load_video() override { Adcolony_Videoads(); }

 protected:
  void on_created() override;    // singleton and role slots, kept across loads
  void on_started() override;    // on Android: configure, subscribe, request both zones
  void on_destroyed() override;  // unsubscribes and lets the held ads go

 private:
  enum class Zone { None, Interstitial, Video };
  Zone zone_of(const std::string& zone_id) const;
  adcolony::Ad& held(Zone zone) { return zone == Zone::Video ? video_ad : _ad; }
  bool& flag(Zone zone) { return zone == Zone::Video ? is_Available_video : is_Available_interst; }
  bool on_screen(const adcolony::Ad& ad) const;
  void show(const adcolony::Ad& ad);

  std::vector<adcolony::Subscription> subscriptions_;
  std::vector<adcolony::Ad> on_screen_;  // shown by this adapter and not closed yet
};

}  // namespace fps
