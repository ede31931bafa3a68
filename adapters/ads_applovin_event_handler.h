#pragma once
// AdsApplovinEventHandler: the AppLovin interstitial and rewarded video for the mediation
// controller ("applovin"), and a top banner the other banner owners switch on and off through
// its banner slot. It keeps no state
// of its own: readiness is always asked of the SDK. The SDK's events arrive as texts at the
// scene object named "MainMenu": this object when it has that name, otherwise a child of
// that name which this component makes at start.

#include <string>

#include "mediation/network_roles.h"
#include "platform/ads/applovin.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class AdsApplovinEventHandler : public Component,
                                public applovin::EventReceiver,
                                public InterstitialRole,
                                public VideoRole,
                                public BannerRole {
 public:
  static inline ProcessStatic<Ref<AdsApplovinEventHandler>> instance;  // the latest one created

  // The name of the scene object the SDK sends its events to.
  static constexpr const char* kEventObjectName = "MainMenu";

  // --- interstitial, for the mediation controller
  bool is_AvailableInstertitial();  // the SDK holds a preloaded interstitial
  void ShowInterstitial();          // shows it (the controller asks readiness first)
  void requestInterstitial();       // preloads one

  // --- rewarded video, for the mediation controller
  bool is_AvailablerewardedVideo();     // the SDK has a rewarded video ready
  void ShowRewardedInterstitial();      // shows it
  void requestRewardedInsterstitial();  // loads one

  // --- banner
  void showBanner();  // hides any AppLovin banner, then shows one at the top
  void hidebanner();  // hides the AppLovin banner

  // The SDK's events, a text each: the reward, and a reload after each close.
  void onAppLovinEventReceived(const std::string& ev) override;

  // --- the mediation's roles
  bool interstitial_ready() override { return is_AvailableInstertitial(); }
  void show_interstitial() override { ShowInterstitial(); }
  void load_interstitial() override { requestInterstitial(); }
  bool video_ready() override { return is_AvailablerewardedVideo(); }
  void show_video() override { ShowRewardedInterstitial(); }
  void load_video() override { requestRewardedInsterstitial(); }
  // The SDK asks for its banner when told to show one and keeps no answer the adapter could
  // read: a load is a show, and no banner counts as available.
  bool banner_available() override { return false; }
  void show_banner() override { showBanner(); }
  void hide_banner() override { hidebanner(); }
  void load_banner() override { showBanner(); }

 protected:
  void on_created() override;  // singleton and role slots, kept across loads, SDK key to the SDK
  void on_started() override;  // SDK start, event object, consent (the run's AdConsent), first loads
};

}  // namespace fps
