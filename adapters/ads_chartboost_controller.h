#pragma once
// AdsChartboostController: Chartboost for the mediation controller, under "cb", at the
// network's default location. It keeps no ad state: readiness is always asked of the SDK,
// which caches the next ad by itself after each show (automatic caching, switched on at
// start). A rewarded video watched to the end is a reward.

#include "mediation/network_roles.h"
#include "platform/ads/chartboost.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class AdsChartboostController : public Component, public InterstitialRole, public VideoRole {
 public:
  static inline ProcessStatic<Ref<AdsChartboostController>> instance;  // the latest one created

  bool is_AvailableInstertitial();      // an interstitial is cached
  void show_instertitial();             // shows it if cached
  void load_instertital();              // asks for one unless one is cached
  bool is_Chartboost_VideoAvailable();  // a rewarded video is cached
  void show_rewardedvideo();            // shows it if cached
  void load_rewardedvideo();            // asks for one unless one is cached

  // --- the controller's roles
  bool interstitial_ready() override { return is_AvailableInstertitial(); }
  void show_interstitial() override { show_instertitial(); }
  void load_interstitial() override { load_instertital(); }
  bool video_ready() override { return is_Chartboost_VideoAvailable(); }
  void show_video() override { show_rewardedvideo(); }
  void load_video() override { load_rewardedvideo(); }

 protected:
  void on_created() override;   // singleton and role slots, kept across loads, SDK made with CBAppId and CBSignId
  void on_started() override;   // automatic caching on, the completion handler, first caches
  void on_disabled() override;  // unsubscribes; a later enable does not subscribe again

 private:
  chartboost::Subscription completed_ = 0;
};

}  // namespace fps
