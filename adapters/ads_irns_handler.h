#pragma once
// Ads_IrnSHandler: the ironSource interstitial and rewarded video for the mediation
// controller ("irns"), and a top banner that takes over when the AdMob banner fails. Readiness
// of the full-screen formats is always the SDK's own answer; the one flag kept here is the
// banner's.

#include "mediation/network_roles.h"
#include "platform/ads/ironsource.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class Ads_IrnSHandler : public Component, public InterstitialRole, public VideoRole, public BannerRole {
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

  // --- the mediation's roles
  bool interstitial_ready() override { return ironsource::agent().is_interstitial_ready(); }
  void show_interstitial() override { show_instertitial(); }
  void load_interstitial() override { load_instertital(); }
  bool video_ready() override { return ironsource::agent().is_rewarded_video_available(); }
  void show_video() override { show_rewardedvideo(); }
  void load_video() override { load_rewardedvideo(); }
  bool banner_available() override { return isbanneravailable; }
  void show_banner() override { showbanner(); }
  void hide_banner() override { hidebanner(); }
  void load_banner() override { loadbanner(); }

 protected:
  void on_created() override;   // singleton and role slots, kept across loads, SDK start, first interstitial
  void on_started() override;   // subscribes to the SDK's events and asks for the banner
  void on_disabled() override;  // unsubscribes; a later enable does not subscribe again

 private:
  void unsubscribe_all();
  ironsource::Subscription video_ended_ = 0;
  ironsource::Subscription banner_loaded_ = 0;
  ironsource::Subscription banner_failed_ = 0;
};

}  // namespace fps
