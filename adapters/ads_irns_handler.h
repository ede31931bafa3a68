#pragma once
// Ads_IrnSHandler: the ironSource interstitial and rewarded video for the mediation
// controller, and a top banner that takes over when the AdMob banner fails. Readiness of the
// full-screen formats is always asked of the SDK (the controller asks the agent itself); the
// one flag kept here is the banner's.

#include "platform/ads/ironsource.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class Ads_IrnSHandler : public Component {
 public:
  static inline ProcessStatic<Ref<Ads_IrnSHandler>> instance;  // the latest one created

  bool isbanneravailable = false;  // a banner has loaded and has not failed since

  // --- full-screen formats, for the mediation controller
  void load_instertital();    // asks for an interstitial unless one is ready
  void show_instertitial();   // shows the interstitial if one is ready
  void load_rewardedvideo();  // unless a video is available, asks for an interstitial: the
                              // SDK loads its videos on its own
  void show_rewardedvideo();  // shows the rewarded video if one is available

  // --- banner, for Adscaller
  void loadbanner();  // shows the loaded banner (hiding AppLovin's and AdMob's), or asks for one
  void hidebanner();  // takes the banner off the screen
  void showbanner();  // puts a loaded banner back on screen

 protected:
  void on_created() override;   // singleton, kept across loads, SDK start, first interstitial
  void on_started() override;   // subscribes to the SDK's events and asks for the banner
  void on_disabled() override;  // unsubscribes; a later enable does not subscribe again

 private:
  void unsubscribe_all();
  ironsource::Subscription video_ended_ = 0;
  ironsource::Subscription banner_loaded_ = 0;
  ironsource::Subscription banner_failed_ = 0;
};

}  // namespace fps
