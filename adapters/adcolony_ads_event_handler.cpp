#include "adapters/adcolony_ads_event_handler.h"

#include <algorithm>

#include "adapters/consent.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/device.h"
#include "platform/log.h"

namespace fps {
namespace {

std::string interstitial_zone() {
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  return store ? store->AdcolonyId : std::string();
}

std::string video_zone() {
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  return store ? store->AdcolonyIdVideo : std::string();
}

}  // namespace

void AdColonyAdsEventHandler::on_created() {
  instance = self<AdColonyAdsEventHandler>();
  NetworkRoles::interstitial->set("adcolony", self<AdColonyAdsEventHandler>());
  NetworkRoles::video->set("adcolony", self<AdColonyAdsEventHandler>());
  dont_destroy_on_load(object().ref());
}

void AdColonyAdsEventHandler::on_started() {
  is_Available_interst = false;
  is_Available_video = false;
  if (device().platform() != RuntimePlatform::Android) return;

  // The consent values are the run's consent setting, whose default is what the app ships
  // with (consent rules apply, consent given).
  const AdConsent& consent = AdConsent::setting;
  adcolony::AppOptions options;
  options.ad_orientation = adcolony::AdOrientation::All;
  options.user_id = "foo";
  options.gdpr_required = consent.gdpr_required;
  options.gdpr_consent_string = consent.adcolony_consent_string();
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  adcolony::configure(store ? store->Adcolony_AppId : std::string(), options, {interstitial_zone(), video_zone()});

  // Handlers hold a Ref: an event due after this component is gone reaches nothing, even if
  // an unsubscribe were missed.
  Ref<AdColonyAdsEventHandler> self_ref = self<AdColonyAdsEventHandler>();
  subscriptions_ = {
      adcolony::subscribe_ad_filled([self_ref](const adcolony::Ad& ad) {
        if (self_ref) self_ref->on_ad_filled(ad);
      }),
      adcolony::subscribe_ad_expiring([self_ref](const adcolony::Ad& ad) {
        if (self_ref) self_ref->on_ad_expiring(ad);
      }),
      adcolony::subscribe_ad_closed([self_ref](const adcolony::Ad& ad) {
        if (self_ref) self_ref->on_ad_closed(ad);
      }),
      adcolony::subscribe_request_failed([self_ref](const std::string& zone_id) {
        if (self_ref) self_ref->on_request_failed(zone_id);
      }),
      adcolony::subscribe_reward_granted([self_ref](const adcolony::Reward& reward) {
        if (self_ref) self_ref->on_reward_granted(reward);
      }),
  };

  Adcolony_Videoads();
  RequestAd();
}

void AdColonyAdsEventHandler::on_destroyed() {
  for (adcolony::Subscription s : subscriptions_) adcolony::unsubscribe(s);
  subscriptions_.clear();
  // Held ads go with the adapter; one on screen is the SDK's until it closes.
  for (adcolony::Ad* slot : {&_ad, &video_ad}) {
    if (*slot && !on_screen(*slot)) (*slot)->destroy();
    slot->reset();
  }
  on_screen_.clear();
}

AdColonyAdsEventHandler::Zone AdColonyAdsEventHandler::zone_of(const std::string& zone_id) const {
  if (zone_id == interstitial_zone()) return Zone::Interstitial;
  if (zone_id == video_zone()) return Zone::Video;
  return Zone::None;
}

bool AdColonyAdsEventHandler::on_screen(const adcolony::Ad& ad) const {
  return std::find(on_screen_.begin(), on_screen_.end(), ad) != on_screen_.end();
}

void AdColonyAdsEventHandler::show(const adcolony::Ad& ad) {
  log("adc ad is persent");
  if (adcolony::show_ad(ad) && !on_screen(ad)) on_screen_.push_back(ad);
}

void AdColonyAdsEventHandler::PlayAd() {
  if (_ad) show(_ad);
}

void AdColonyAdsEventHandler::Play_VideoAd() {
  if (video_ad) show(video_ad);
}

void AdColonyAdsEventHandler::RequestAd() { adcolony::request_interstitial(interstitial_zone()); }

void AdColonyAdsEventHandler::Adcolony_Videoads() {
  adcolony::AdOptions options;
  options.show_pre_popup = false;
  options.show_post_popup = false;
  adcolony::request_interstitial(video_zone(), options);
}

void AdColonyAdsEventHandler::on_ad_filled(const adcolony::Ad& ad) {
  log("adcolony ad SIMPLE onreqinst");
  if (!ad) return;
  const Zone zone = zone_of(ad->zone_id());
  if (zone == Zone::None) return;  // not one of ours: let go as it is
  adcolony::Ad& slot = held(zone);
  // The ad this one replaces is let go at once unless it is on screen; then it goes when it
  // closes.
  if (slot && slot != ad && !on_screen(slot)) slot->destroy();
  slot = ad;
  flag(zone) = true;
}

void AdColonyAdsEventHandler::on_ad_expiring(const adcolony::Ad& ad) {
  if (!ad) return;
  const Zone zone = zone_of(ad->zone_id());
  // An ad the zone no longer holds moves nothing. The held ad stays where it is.
  if (zone == Zone::None || held(zone) != ad) return;
  flag(zone) = false;
}

void AdColonyAdsEventHandler::on_ad_closed(const adcolony::Ad& ad) {
  if (!ad) return;
  std::erase(on_screen_, ad);
  const Zone zone = zone_of(ad->zone_id());
  if (zone == Zone::None) return;
  if (held(zone) != ad) {
    ad->destroy();  // replaced while on screen: it goes now, and the flag is the newer ad's
    return;
  }
  flag(zone) = false;  // no new request: the controller asks when it finds the zone not ready
}

void AdColonyAdsEventHandler::on_request_failed(const std::string& zone_id) {
  log("AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: " + zone_id);
  const Zone zone = zone_of(zone_id);
  if (zone == Zone::None) return;
  // A failure carries only its zone: it may be an older request's, answered after a newer
  // one filled. An ad the zone holds and can still show keeps the zone ready.
  const adcolony::Ad& ad = held(zone);
  if (ad && !ad->expired()) return;
  flag(zone) = false;
}

void AdColonyAdsEventHandler::on_reward_granted(const adcolony::Reward& reward) {
  // A reward the network did not grant earns nothing.
  if (!reward.success) {
    log("AdColony reward not granted, zone: " + reward.zone_id);
    return;
  }
  log("Reward granted to user");
  if (const Ref<MainAdsManagerController>& manager = MainAdsManagerController::instance) manager->give_Reward();
}

}  // namespace fps
