// Adscaller: the placement entry points, the banner hand-over and the medium rectangle. The
// AdMob interstitial and rewarded video are in adscaller_admob.cpp.

#include "mediation/adscaller.h"

#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller_texts.h"
#include "mediation/house_ad_screen.h"
#include "mediation/main_ads_manager_controller.h"
#include "mediation/placement_watch.h"
#include "platform/device.h"
#include "platform/log.h"

namespace fps {
namespace {

bool on_android() { return device().platform() == RuntimePlatform::Android; }

const ReaderXMLController* store() { return ReaderXMLController::instance.get().get(); }

// A switch of the store; with no store every placement is on.
bool switch_on(bool ReaderXMLController::*field) {
  const ReaderXMLController* s = store();
  return s != nullptr && s->*field;
}

// The other networks' banners in the hand-over, by keyword; nullptr without an adapter.
BannerRole* fb_banner() { return NetworkRoles::banner->find("fb"); }
BannerRole* applovin_banner() { return NetworkRoles::banner->find("applovin"); }
BannerRole* irns_banner() { return NetworkRoles::banner->find("irns"); }

// The Audience Network banner holds the top slot.
bool fb_banner_on() {
  BannerRole* fb = fb_banner();
  return fb != nullptr && fb->banner_available();
}

void hide_applovin_banner() {
  if (BannerRole* applovin = applovin_banner()) applovin->hide_banner();
}

void show_with_order(int order) {
  if (MainAdsManagerController* controller = MainAdsManagerController::instance.get().get()) {
    controller->show_AD_Inster_NOW(order);
  }
}

}  // namespace

void Adscaller::on_created() {
  instance = self<Adscaller>();
  AdPlacements::instance = Ref<AdPlacements>(self<Adscaller>());
  NetworkRoles::interstitial->set("admob", self<Adscaller>());
  NetworkRoles::video->set("admob", self<Adscaller>());
  dont_destroy_on_load(object().ref());
  // Cleared before the first requests go out: with a short latency their answers arrive
  // before this component's start, and clearing then would forget them.
  count_intertitialAttempt = 0;
  checkisinterstitial = false;
  checkisbanner = false;
  checkisrectangle = false;
  startupadscaller();
  request_admob_mediumrectangle();
}

void Adscaller::on_started() { RequestInterstitial(); }

void Adscaller::on_destroyed() { detach_video_handlers(); }

// --- placement entry points

// Each moment's call is watched (placement_watch.h) for the report; the scope only records.
void Adscaller::on_pause_AD() {
  MomentScope watch(AdMoment::pause, switch_on(&ReaderXMLController::checkFull_Pause));
  if (watch.suppressed() || !on_android()) return;
  const int order = pausecount;
  pausecount = (pausecount + 1) % 3;
  show_with_order(order);
}

void Adscaller::on_fail_sucess_commercial_AD() {
  MomentScope watch(AdMoment::fail, switch_on(&ReaderXMLController::checkFull_SuccessFail));
  if (watch.suppressed() || !on_android()) return;
  show_with_order(1);
}

void Adscaller::on_levelselection() {
  MomentScope watch(AdMoment::select, switch_on(&ReaderXMLController::checkFull_LevelMain));
  if (watch.suppressed() || !on_android()) return;
  show_with_order(0);
}

void Adscaller::on_exit_AD() {
  MomentScope watch(AdMoment::exit, switch_on(&ReaderXMLController::checkFull_Exit));
  if (watch.suppressed() || !on_android()) return;
  show_with_order(2);
}

// --- banner arbitration

void Adscaller::startupadscaller() {
  if (on_android()) request_smartbanner();
}

void Adscaller::request_smartbanner() {
  if (!on_android()) return;
  BannerRole* fb = fb_banner();
  if (fb != nullptr && !fb->banner_available()) fb->load_banner();
}

void Adscaller::show_smartbanner() {
  if (!on_android()) return;
  // Same request as request_smartbanner(); without a banner component there is nobody to ask.
  BannerRole* fb = fb_banner();
  if (fb != nullptr && !fb->banner_available()) fb->load_banner();
}

void Adscaller::hide_smartbanner() {
  if (BannerRole* fb = fb_banner()) fb->hide_banner();
  hide_admob_smartbanner();
  hide_applovin_banner();
  // The ironSource banner stays.
}

void Adscaller::request_admob_smartbanner() {
  if (!on_android()) return;
  if (checkisbanner) {
    show_admob_smartbanner();
    return;
  }
  if (checkingbanad) return;
  if (auto& previous = bannerView.get()) {
    previous->destroy();
    previous.reset();
  }
  checkingbanad = true;
  const ReaderXMLController* s = store();
  // The banner uses the rectangle's unit id; the configuration's banner id is not read.
  auto view = std::make_shared<admob::BannerView>(s != nullptr ? s->AdmobRec : std::string(),
                                                  admob::AdSize::standard_banner(), admob::AdPosition::Top);
  attach_banner_handlers(*view);
  bannerView = view;
  view->load(admob::AdRequest{});
}

void Adscaller::show_admob_smartbanner() {
  if (!on_android() || !checkisbanner) return;
  // The top slot belongs to the Audience Network banner while it is on; nothing comes up
  // over the house card.
  if (fb_banner_on() || house_ad_covering()) return;
  hide_applovin_banner();
  if (auto& view = bannerView.get()) view->show();
}

void Adscaller::hide_admob_smartbanner() {
  if (!on_android() || !checkisbanner) return;
  if (auto& view = bannerView.get()) view->hide();
}

void Adscaller::HandleAdLoaded() {
  hide_applovin_banner();
  if (BannerRole* irns = irns_banner()) irns->hide_banner();
  checkingbanad = false;
  checkisbanner = true;
  // Shown on load by the network; the Audience Network banner that took the slot meanwhile
  // keeps it, and this one waits hidden for show_admob_smartbanner(); so it does while the
  // house card is up.
  if (fb_banner_on() || house_ad_covering()) {
    if (auto& view = bannerView.get()) view->hide();
  }
  log(kAdLoaded);
}

void Adscaller::HandleAdFailedToLoad(const std::string& message) {
  checkingbanad = false;
  checkisbanner = false;
  // ironSource takes the slot only when nobody holds it.
  if (!fb_banner_on()) {
    if (BannerRole* irns = irns_banner()) irns->load_banner();
  }
  log(std::string(kAdFailed) + message);
}

void Adscaller::HandleAdOpened() { log(kAdOpened); }
void Adscaller::HandleAdClosed() { log(kAdClosed); }
void Adscaller::HandleAdLeftApplication() { log(kAdLeftApplication); }

void Adscaller::attach_banner_handlers(admob::BannerView& view) {
  Ref<Adscaller> self_ref = self<Adscaller>();
  view.on_loaded.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleAdLoaded();
  });
  view.on_failed_to_load.subscribe([self_ref](const std::string& message) {
    if (Adscaller* ads = self_ref.get()) ads->HandleAdFailedToLoad(message);
  });
  view.on_opening.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleAdOpened();
  });
  view.on_closed.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleAdClosed();
  });
  view.on_leaving_application.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleAdLeftApplication();
  });
}

// --- medium rectangle

void Adscaller::request_admob_mediumrectangle() {
  if (!on_android()) return;
  if (checkisrectangle) {
    show_admob_mediumrectangle();
    return;
  }
  if (checkingrecad) return;
  if (auto& previous = bannerRec.get()) {
    previous->destroy();
    previous.reset();
  }
  checkingrecad = true;
  const ReaderXMLController* s = store();
  auto view = std::make_shared<admob::BannerView>(s != nullptr ? s->AdmobRec : std::string(),
                                                  admob::AdSize::medium_rectangle(), admob::AdPosition::BottomLeft);
  attach_rectangle_handlers(*view);
  bannerRec = view;
  view->load(admob::AdRequest{});
}

void Adscaller::show_admob_mediumrectangle() {
  if (!on_android() || !checkisrectangle) return;
  if (auto& view = bannerRec.get()) view->show();
}

void Adscaller::hide_admob_mediumrectangle() {
  if (!on_android()) return;
  if (auto& view = bannerRec.get()) view->hide();
}

void Adscaller::HandleAdLoadedRec() {
  checkisrectangle = true;
  hide_admob_mediumrectangle();  // loaded hidden: the native ad panel shows it
  checkingrecad = false;
  log(kAdLoaded);
}

void Adscaller::HandleAdFailedToLoadRec(const std::string& message) {
  checkisrectangle = false;
  checkingrecad = false;
  log(std::string(kAdFailed) + message);
}

void Adscaller::attach_rectangle_handlers(admob::BannerView& view) {
  Ref<Adscaller> self_ref = self<Adscaller>();
  view.on_loaded.subscribe([self_ref] {
    if (Adscaller* ads = self_ref.get()) ads->HandleAdLoadedRec();
  });
  view.on_failed_to_load.subscribe([self_ref](const std::string& message) {
    if (Adscaller* ads = self_ref.get()) ads->HandleAdFailedToLoadRec(message);
  });
}

}  // namespace fps
