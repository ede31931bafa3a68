#include "adapters/fb_event_handler.h"

#include <algorithm>
#include <utility>

#include "adconfig/reader_xml_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace fps {

using audience_network::FullScreenAd;
using audience_network::InterstitialAd;
using audience_network::RewardedVideoAd;

namespace {

// The impression and click lines of one format.
struct AdTexts {
  const char* impression;
  const char* clicked;
};
constexpr AdTexts kInterstitialTexts{"Interstitial ad fb logged impression.", "Interstitial ad fb clicked."};
constexpr AdTexts kVideoTexts{"RewardedVideo ad logged impression.", "RewardedVideo ad clicked."};

// Replaces the ad in `slot` with a new one for `placement_id`, tied to `view`. The old one is
// never on screen (a shown ad is moved out of its slot), so it is disposed and freed: nothing
// it still had due reaches anyone. Impressions and clicks come only from a shown ad, so
// their lines need no check of which load is current.
template <class Ad>
Ad& renew(std::unique_ptr<Ad>& slot, const std::string& placement_id, const Ref<SceneObject>& view,
          const AdTexts& texts) {
  if (slot) slot->dispose();
  slot = std::make_unique<Ad>(placement_id);
  slot->register_for_ad_view(view);
  slot->on_impression = [line = texts.impression] { log(line); };
  slot->on_clicked = [line = texts.clicked] { log(line); };
  return *slot;
}

}  // namespace

void FBEventHandler::on_created() {
  instance = self<FBEventHandler>();
  NetworkRoles::interstitial->set("fb", self<FBEventHandler>());
  dont_destroy_on_load(object().ref());
}

void FBEventHandler::on_started() {
  is_Available_Interest = false;
  is_Available_RewardVideo = false;
  if (device().platform() == RuntimePlatform::Android) LoadInterstitial();
}

void FBEventHandler::on_destroyed() {
  // Disposing drops every callback still to come; releasing the objects below makes sure.
  if (interstitialAd) interstitialAd->dispose();
  interstitialAd.reset();
  rewardedVideoAd.reset();
  on_screen_.clear();
  log("InterstitialAdTest was destroyed!");
}

std::string FBEventHandler::get_fbid() const {
  const ReaderXMLController* store = ReaderXMLController::instance.get().get();
  if (store == nullptr) return {};
  if (!firstIDcheck) return store->FB_InterId;
  if (!secondIDcheck) return store->FB_2InterId;
  return store->FB_3InterId;
}

void FBEventHandler::LoadInterstitial() {
  // The readiness belonged to the ad being replaced: the new one has not loaded yet.
  is_Available_Interest = false;
  InterstitialAd& ad = renew(interstitialAd, get_fbid(), object().ref(), kInterstitialTexts);

  // Only the latest load may move the flags and the id tiers. A generation rather than the
  // ad's address: a new ad can be given the address of one just freed.
  const unsigned generation = ++interstitial_generation_;
  Ref<FBEventHandler> self_ref = self<FBEventHandler>();
  auto current = [self_ref, generation] {
    return self_ref && self_ref->interstitial_generation_ == generation;
  };

  ad.on_loaded = [self_ref, current] {
    if (!current()) return;
    log("Interstitial ad fb loaded.");
    self_ref->secondIDcheck = false;
    self_ref->firstIDcheck = false;
    self_ref->is_Available_Interest = true;
  };
  ad.on_failed = [self_ref, current](const std::string& error) {
    if (!current()) return;
    log("Interstitial ad fb failed to load with error: " + error);
    FBEventHandler& handler = *self_ref;
    handler.is_Available_Interest = false;
    // Each retry replaces (and frees) the ad whose callback this is: nothing of it is used
    // after the call.
    if (!handler.firstIDcheck) {
      handler.firstIDcheck = true;
      handler.LoadInterstitial();  // the second id
    } else if (!handler.secondIDcheck) {
      handler.secondIDcheck = true;
      handler.LoadInterstitial();  // the third id
    }
  };
  ad.load_ad();
}

void FBEventHandler::ShowInterstitial() {
  if (!is_Available_Interest) return;
  // A shown ad is kept until it leaves the screen, so that its impression and click arrive.
  if (interstitialAd && interstitialAd->show()) keep_on_screen(std::move(interstitialAd));
  is_Available_Interest = false;
  LoadInterstitial();
}

void FBEventHandler::LoadRewardedVideo() {
  is_Available_RewardVideo = false;
  RewardedVideoAd& ad =
      renew(rewardedVideoAd, settings().get_string(kVideoIdKey, ""), object().ref(), kVideoTexts);

  const unsigned generation = ++video_generation_;
  Ref<FBEventHandler> self_ref = self<FBEventHandler>();
  auto current = [self_ref, generation] { return self_ref && self_ref->video_generation_ == generation; };

  ad.on_loaded = [self_ref, current] {
    if (!current()) return;
    log("RewardedVideo ad loaded.");
    self_ref->is_Available_RewardVideo = true;
  };
  ad.on_failed = [self_ref, current](const std::string& error) {
    if (!current()) return;
    log("RewardedVideo ad failed to load with error: " + error);
    self_ref->is_Available_RewardVideo = false;
  };
  ad.load_ad();
}

void FBEventHandler::ShowRewardedVideo() {
  if (!is_Available_RewardVideo) return;
  if (rewardedVideoAd && rewardedVideoAd->show()) keep_on_screen(std::move(rewardedVideoAd));
  is_Available_RewardVideo = false;
  LoadRewardedVideo();
}

void FBEventHandler::keep_on_screen(std::unique_ptr<FullScreenAd> ad) {
  const FullScreenAd* shown = ad.get();
  Ref<FBEventHandler> self_ref = self<FBEventHandler>();
  ad->on_closed = [self_ref, shown] {
    if (self_ref) self_ref->release_from_screen(shown);
  };
  on_screen_.push_back(std::move(ad));
}

void FBEventHandler::release_from_screen(const FullScreenAd* ad) {
  // Called from the ad's own close callback, which the SDK allows to free it.
  std::erase_if(on_screen_, [ad](const std::unique_ptr<FullScreenAd>& kept) { return kept.get() == ad; });
}

}  // namespace fps
