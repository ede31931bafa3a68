#pragma once
// UnityAdsEventHandler: the engine vendor's ad network for the mediation controller, under
// "unityad". The network fetches its ads by itself once initialised, so the adapter only asks
// whether a placement is ready and shows it: "video" as the interstitial, "rewardedVideo" as
// the rewarded video. It keeps no ad state; a rewarded video watched to the end is a reward.

#include "mediation/network_roles.h"
#include "platform/ads/unity_ads.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class UnityAdsEventHandler : public Component, public InterstitialRole, public VideoRole {
 public:
  static inline ProcessStatic<Ref<UnityAdsEventHandler>> instance;  // the latest one created

  static constexpr const char* kInterstitialPlacement = "video";
  static constexpr const char* kVideoPlacement = "rewardedVideo";

  bool is_interestitialAD_Available();  // the network's readiness of "video"
  void show_Interst_Ad();               // shows "video" if ready
  bool is_VideoAD_Available();          // the network's readiness of "rewardedVideo"
  void show_RewardVideo_Ad();           // shows "rewardedVideo" if ready

  // How a show ended, from the network: logged; a finished rewarded video is a reward.
  void AdResult_Interst(unity_ads::ShowResult result);
  void AdResult_Video(unity_ads::ShowResult result);

  // --- the controller's roles (this network has no load)
  bool interstitial_ready() override { return is_interestitialAD_Available(); }
  void show_interstitial() override { show_Interst_Ad(); }
  void load_interstitial() override {}
  bool video_ready() override { return is_VideoAD_Available(); }
  void show_video() override { show_RewardVideo_Ad(); }
  void load_video() override {}

 protected:
  void on_created() override;  // singleton and role slots, kept across loads
  void on_started() override;  // on Android, where supported: initialise with UnityId, test mode on
};

}  // namespace fps
