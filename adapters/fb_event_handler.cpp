#include "adapters/fb_event_handler.h"

#include <algorithm>
#include <string>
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

// A tier whose placement id is empty, followed by the tier's number.
const std::string kEmptyTierLine = "Interstitial ad fb has no placement id, counted as failed: tier ";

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

std::string FBEventHandler::tier_id(int tier) const {
  const ReaderXMLController* store = ReaderXMLController::instance.get().get();
  if (store == nullptr) return {};
  switch (tier) {
    case 1: return store->FB_InterId;
    case 2: return store->FB_2InterId;
    default: return store->FB_3InterId;
  }
}

int FBEventHandler::tier() const { return !firstIDcheck ? 1 : !secondIDcheck ? 2 : 3; }

std::string FBEventHandler::get_fbid() const {
  const int current = tier();
  if (current < 3) return tier_id(current);
  // Every tier has failed: loads stay on the last tier that has an id.
  for (int t = 3; t >= 1; --t) {
    if (std::string id = tier_id(t); !id.empty()) return id;
  }
  return {};
}

void FBEventHandler::LoadInterstitial() {
  const std::string id = get_fbid();
  if (id.empty()) {
    // Nothing is asked for an empty id: the tier counts as failed at once.
    drop_interstitial();
    log(kEmptyTierLine + std::to_string(tier()));
    if (tier() < 3) next_tier();
    return;
  }
  load_tier(id);
}

void FBEventHandler::load_interstitial() {
  // A request under way for the same id is kept: a new one would replace it, and a network
  // slower than the gap between walks would never fill.
  if (interstitial_loading_ && interstitialAd && interstitialAd->placement_id() == get_fbid()) {
    log("Interstitial ad fb still loading, request kept");
    return;
  }
  LoadInterstitial();
}

void FBEventHandler::drop_interstitial() {
  is_Available_Interest = false;
  interstitial_loading_ = false;
  ++interstitial_generation_;  // whatever the dropped load still had due is ignored
  if (interstitialAd) interstitialAd->dispose();
}

void FBEventHandler::next_tier() {
  // One automatic attempt per tier; a tier without an id is passed at once, with its line.
  while (true) {
    if (!firstIDcheck) {
      firstIDcheck = true;
    } else if (!secondIDcheck) {
      secondIDcheck = true;
    } else {
      return;  // the third tier has failed: the chain stops
    }
    const std::string id = tier_id(tier());
    if (!id.empty()) {
      load_tier(id);
      return;
    }
    log(kEmptyTierLine + std::to_string(tier()));
  }
}

void FBEventHandler::load_tier(const std::string& id) {
  // The readiness belonged to the ad being replaced: the new one has not loaded yet.
  is_Available_Interest = false;
  interstitial_loading_ = true;
  InterstitialAd& ad = renew(interstitialAd, id, object().ref(), kInterstitialTexts);

  // Only the latest load may move the flags and the id tiers. A generation rather than the
  // ad's address: a new ad can be given the address of one just freed.
  const unsigned generation = ++interstitial_generation_;
  Ref<FBEventHandler> self_ref = self<FBEventHandler>();
  auto current = [self_ref, generation] { return self_ref && self_ref->interstitial_generation_ == generation; };

  ad.on_loaded = [self_ref, current] {
    if (!current()) return;
    log("Interstitial ad fb loaded.");
    self_ref->interstitial_loading_ = false;
    self_ref->secondIDcheck = false;
    self_ref->firstIDcheck = false;
    self_ref->is_Available_Interest = true;
  };
  ad.on_failed = [self_ref, current](const std::string& error) {
    if (!current()) return;
    log("Interstitial ad fb failed to load with error: " + error);
    FBEventHandler& handler = *self_ref;
    handler.interstitial_loading_ = false;
    handler.is_Available_Interest = false;
    // Each retry replaces (and frees) the ad whose callback this is: nothing of it is used
    // after the call.
    handler.next_tier();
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
  RewardedVideoAd& ad = renew(rewardedVideoAd, settings().get_string(kVideoIdKey, ""), object().ref(), kVideoTexts);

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
