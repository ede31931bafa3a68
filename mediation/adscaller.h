#pragma once
// Adscaller: what the rest of the game talks to about ads. The four placement moments (each
// switched off by its configuration switch, the pause moment rotating over three order
// numbers), the banner at the top of the screen handed over Audience Network -> AdMob ->
// ironSource (the other networks' banners reached through their banner slots), the AdMob
// medium rectangle, and the AdMob interstitial and rewarded video, which fill the "admob"
// slots the mediation controller walks through.
//
// A singleton on the ads object, kept across scene loads. Banner, rectangle and placement
// operations act only on Android. The AdMob objects are per process; their handlers reach
// the component that attached them only while it exists.

#include <memory>
#include <string>
#include <vector>

#include "mediation/ad_placements.h"
#include "mediation/network_roles.h"
#include "platform/ads/admob.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class Adscaller : public Component, public AdPlacements, public InterstitialRole, public VideoRole {
 public:
  static inline ProcessStatic<std::shared_ptr<admob::BannerView>> bannerView;        // the top banner
  static inline ProcessStatic<std::shared_ptr<admob::BannerView>> bannerRec;         // the medium rectangle
  static inline ProcessStatic<std::shared_ptr<admob::InterstitialAd>> interstitial;  // the current one
  // The network's shared rewarded-video object, once RequestVideo() has taken it.
  static inline ProcessStatic<std::shared_ptr<admob::RewardedVideo>> rewardedvideo;
  static inline ProcessStatic<Ref<Adscaller>> instance;  // set when created

  bool checkisbanner = false;        // an AdMob banner has loaded and not failed since
  bool checkisrectangle = false;     // an AdMob rectangle has loaded and not failed since
  bool checkisinterstitial = false;  // an AdMob interstitial has loaded and not been shown since
  bool checkisvideo = false;         // an AdMob rewarded video has loaded and not been shown since
  int count_intertitialAttempt = 0;  // consecutive AdMob interstitial load failures
  int pausecount = 0;                // order number of the next pause: 0, 1, 2 in turn
  bool checkingrecad = false;        // a rectangle load is in flight
  bool checkingbanad = false;        // a banner load is in flight

  // --- placement entry points
  void on_pause_AD() override;
  void on_fail_sucess_commercial_AD() override;
  void on_levelselection() override;
  void on_exit_AD() override;

  // --- banner arbitration
  void startupadscaller();
  void request_smartbanner() override;
  void show_smartbanner() override;
  void hide_smartbanner();
  void request_admob_smartbanner();
  void show_admob_smartbanner();
  void hide_admob_smartbanner();

  // --- medium rectangle
  void request_admob_mediumrectangle();
  void show_admob_mediumrectangle();
  void hide_admob_mediumrectangle();

  // --- AdMob interstitial and rewarded video, for the mediation controller
  void RequestInterstitial();
  void show_AdmobInsterstitial();
  void RequestVideo();
  void show_AdmobVideo();

  // --- the same, as the "admob" role slots
  // Ready only while a loaded interstitial is held and has not been shown.
  bool interstitial_ready() override;
  void show_interstitial() override { show_AdmobInsterstitial(); }
  // RequestInterstitial(), unless a request for the same unit is still under way (kept).
  void load_interstitial() override;
  bool video_ready() override;  // the same rule as interstitial_ready()
  void show_video() override { show_AdmobVideo(); }
  void load_video() override;  // RequestVideo(), unless one for the same unit is under way

  // --- AdMob event handlers
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const std::string& message);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  void HandleAdLoadedRec();
  void HandleAdFailedToLoadRec(const std::string& message);
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  void HandleVideoLoaded();
  void HandleVideoFailedToLoad(const std::string& message);
  void HandleVideoOpened();
  void HandleVideoClosed();
  void HandleVideoLeftApplication();
  void HandleRewardedAd(const admob::Reward& reward);

 protected:
  void on_created() override;    // singleton and role slots, kept across loads, flags cleared, banner, rectangle
  void on_started() override;    // the first interstitial request
  void on_destroyed() override;  // leaves the shared video and the placement slot

 private:
  // Whether a handler's interstitial is still the current one; replaced ones only log.
  static bool is_current(const std::weak_ptr<admob::InterstitialAd>& ad);
  // Lets go of the interstitial a new request replaces: destroyed at once, or kept until it
  // closes while it is on screen.
  void release_interstitial(std::shared_ptr<admob::InterstitialAd> replaced);

  void attach_interstitial_handlers(const std::shared_ptr<admob::InterstitialAd>& ad);
  void attach_banner_handlers(admob::BannerView& view);
  void attach_rectangle_handlers(admob::BannerView& view);
  void attach_video_handlers(admob::RewardedVideo& video);
  void detach_video_handlers();

  // Replaced interstitials kept while they are on screen, so their closing still reports.
  static inline ProcessStatic<std::vector<std::shared_ptr<admob::InterstitialAd>>> closing_;

  // This component's handlers on the shared video: attached once, removed when it goes.
  struct VideoHandles {
    admob::AdEvent<>::Token loaded = 0, failed = 0, opening = 0, closed = 0, rewarded = 0, left = 0;
  };
  bool video_handlers_attached_ = false;
  VideoHandles video_handles_;

  // A request of the current interstitial, or of the video, has not answered yet.
  bool interstitial_loading_ = false;
  bool video_loading_ = false;
  std::string video_unit_;  // the unit id of the last video request
};

}  // namespace fps
