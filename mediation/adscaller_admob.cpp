// Adscaller's AdMob interstitial and rewarded video, as the mediation controller uses them.

#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/adscaller_texts.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/log.h"

namespace fps {
namespace {

std::string unit_id(std::string ReaderXMLController::*field) {
  const ReaderXMLController* s = ReaderXMLController::instance.get().get();
  return s != nullptr ? s->*field : std::string();
}

}  // namespace

// --- interstitial

void Adscaller::RequestInterstitial() {
  std::shared_ptr<admob::InterstitialAd> replaced = std::move(interstitial.get());
  auto ad = std::make_shared<admob::InterstitialAd>(unit_id(&ReaderXMLController::AdmobInter));
  interstitial = ad;
  interstitial_loading_ = true;
  attach_interstitial_handlers(ad);
  // May destroy the object whose handler is running this request; its event list was copied
  // before the handler ran, so that is safe.
  release_interstitial(std::move(replaced));
  ad->load(admob::AdRequest{});
}

void Adscaller::show_AdmobInsterstitial() {
  auto& ad = interstitial.get();
  if (!ad) return;
  ad->show();
  // What was loaded is used up: until the next one loads there is nothing to show, and a
  // walk meanwhile goes on to the next network instead of counting a show that cannot appear.
  if (ad->on_screen()) checkisinterstitial = false;
}

bool Adscaller::interstitial_ready() {
  const auto& ad = interstitial.get();
  return checkisinterstitial && ad != nullptr && ad->is_loaded();
}

void Adscaller::load_interstitial() {
  // A request under way for the same unit is kept: asking again would destroy it, and a
  // network slower than the gap between walks would never fill.
  const auto& ad = interstitial.get();
  if (interstitial_loading_ && ad != nullptr && ad->unit_id() == unit_id(&ReaderXMLController::AdmobInter)) {
    log(kInterstitialStillLoading);
    return;
  }
  RequestInterstitial();
}

bool Adscaller::is_current(const std::weak_ptr<admob::InterstitialAd>& ad) {
  const auto& current = interstitial.get();
  return current != nullptr && ad.lock() == current;
}

void Adscaller::release_interstitial(std::shared_ptr<admob::InterstitialAd> replaced) {
  auto& closing = closing_.get();
  std::erase_if(closing, [](const auto& kept) { return !kept->on_screen(); });
  if (!replaced) return;
  // The opening handler asks for the next interstitial while this one is on screen: keep it
  // until it closes so that its closing still reports.
  if (replaced->on_screen()) {
    closing.push_back(std::move(replaced));
  } else {
    replaced->destroy();
  }
}

void Adscaller::attach_interstitial_handlers(const std::shared_ptr<admob::InterstitialAd>& ad) {
  Ref<Adscaller> self_ref = self<Adscaller>();
  std::weak_ptr<admob::InterstitialAd> weak = ad;
  // An object a newer request replaced never changes the readiness of its replacement: its
  // events are only logged.
  ad->on_loaded.subscribe([self_ref, weak] {
    Adscaller* ads = self_ref.get();
    if (ads == nullptr) return;
    if (is_current(weak)) {
      ads->HandleInterstitialLoaded();
    } else {
      log(kInterstitialLoaded);
    }
  });
  ad->on_failed_to_load.subscribe([self_ref, weak](const std::string& message) {
    Adscaller* ads = self_ref.get();
    if (ads == nullptr) return;
    if (is_current(weak)) {
      ads->HandleInterstitialFailedToLoad(message);
    } else {
      log(std::string(kInterstitialFailed) + message);
    }
  });
  ad->on_opening.subscribe([self_ref, weak] {
    Adscaller* ads = self_ref.get();
    if (ads == nullptr) return;
    if (is_current(weak)) {
      ads->HandleInterstitialOpened();
    } else {
      log(kInterstitialOpened);
    }
  });
  ad->on_closed.subscribe([self_ref, weak] {
    Adscaller* ads = self_ref.get();
    if (ads == nullptr) return;
    ads->HandleInterstitialClosed();
    // A replaced one kept for its closing can go now (this very object: its list was copied).
    auto closed = weak.lock();
    std::erase_if(closing_.get(), [&](const auto& kept) { return kept == closed; });
  });
  ad->on_leaving_application.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleInterstitialLeftApplication();
  });
}

void Adscaller::HandleInterstitialLoaded() {
  interstitial_loading_ = false;
  count_intertitialAttempt = 0;
  checkisinterstitial = true;
  log(kInterstitialLoaded);
}

void Adscaller::HandleInterstitialFailedToLoad(const std::string& message) {
  interstitial_loading_ = false;
  checkisinterstitial = false;
  ++count_intertitialAttempt;
  if (count_intertitialAttempt <= 1) RequestInterstitial();  // one automatic retry
  log(std::string(kInterstitialFailed) + message);
}

void Adscaller::HandleInterstitialOpened() {
  // The next one is asked for at once; the shown one no longer counts as ready (see
  // show_AdmobInsterstitial), so a walk while it loads moves on down its list.
  checkisinterstitial = false;
  RequestInterstitial();
  log(kInterstitialOpened);
}

void Adscaller::HandleInterstitialClosed() { log(kInterstitialClosed); }
void Adscaller::HandleInterstitialLeftApplication() { log(kInterstitialLeftApplication); }

// --- rewarded video

void Adscaller::RequestVideo() {
  rewardedvideo = admob::RewardedVideo::shared();
  admob::RewardedVideo& video = *rewardedvideo.get();
  video_loading_ = true;
  video_unit_ = unit_id(&ReaderXMLController::AdmobVideo);
  // Handlers go on the shared object once per component: attached again they would run
  // twice, and one reward would pay twice.
  if (!video_handlers_attached_) attach_video_handlers(video);
  video.load(admob::AdRequest{}, unit_id(&ReaderXMLController::AdmobVideo));
}

void Adscaller::show_AdmobVideo() {
  auto& video = rewardedvideo.get();
  if (!video || !video->is_loaded()) return;
  video->show();
  checkisvideo = false;  // used up, as the interstitial's
}

bool Adscaller::video_ready() {
  const auto& video = rewardedvideo.get();
  return checkisvideo && video != nullptr && video->is_loaded();
}

void Adscaller::load_video() {
  if (video_loading_ && video_unit_ == unit_id(&ReaderXMLController::AdmobVideo)) {
    log(kVideoStillLoading);
    return;
  }
  RequestVideo();
}

void Adscaller::attach_video_handlers(admob::RewardedVideo& video) {
  Ref<Adscaller> self_ref = self<Adscaller>();
  video_handlers_attached_ = true;
  video_handles_.loaded = video.on_loaded.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleVideoLoaded();
  });
  video_handles_.failed = video.on_failed_to_load.subscribe([self_ref](const std::string& message) {
    if (Adscaller* ads = self_ref.get()) ads->HandleVideoFailedToLoad(message);
  });
  video_handles_.opening = video.on_opening.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleVideoOpened();
  });
  video_handles_.closed = video.on_closed.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleVideoClosed();
  });
  video_handles_.rewarded = video.on_rewarded.subscribe([self_ref](const admob::Reward& reward) {
    if (Adscaller* ads = self_ref.get()) ads->HandleRewardedAd(reward);
  });
  video_handles_.left = video.on_leaving_application.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleVideoLeftApplication();
  });
}

void Adscaller::detach_video_handlers() {
  if (!video_handlers_attached_) return;
  video_handlers_attached_ = false;
  const auto& video = rewardedvideo.get();
  if (!video) return;
  video->on_loaded.unsubscribe(video_handles_.loaded);
  video->on_failed_to_load.unsubscribe(video_handles_.failed);
  video->on_opening.unsubscribe(video_handles_.opening);
  video->on_closed.unsubscribe(video_handles_.closed);
  video->on_rewarded.unsubscribe(video_handles_.rewarded);
  video->on_leaving_application.unsubscribe(video_handles_.left);
}

void Adscaller::HandleVideoLoaded() {
  video_loading_ = false;
  checkisvideo = true;
  log(kVideoLoaded);
}

void Adscaller::HandleVideoFailedToLoad(const std::string& message) {
  video_loading_ = false;
  checkisvideo = false;
  log(std::string(kVideoFailed) + message);  // no retry: the next walk asks again
}

void Adscaller::HandleVideoOpened() {
  checkisvideo = false;
  RequestVideo();
  log(kVideoOpened);
}

void Adscaller::HandleVideoClosed() { log(kVideoClosed); }
void Adscaller::HandleVideoLeftApplication() { log(kVideoLeftApplication); }

void Adscaller::HandleRewardedAd(const admob::Reward& /*reward*/) {
  // The reward's type and amount are the game's business, not the network's.
  if (MainAdsManagerController* controller = MainAdsManagerController::instance.get().get()) {
    controller->give_Reward();
  }
}

}  // namespace fps
