#include "adapters/startapp_event_handler.h"

#include "platform/device.h"
#include "platform/log.h"

namespace fps {

// --- the listeners

void AdEventListenerImplementation::onReceiveAd() {
  // Only the latest request of a live adapter is heard (the SDK drops released listeners;
  // the check covers one that something else still holds).
  StartAppEventHandler* owner = owner_.get();
  if (owner != nullptr && owner->adEventListener.get() == this) owner->on_interest_received();
}

void AdEventListenerImplementation::onFailedToReceiveAd() {
  StartAppEventHandler* owner = owner_.get();
  if (owner != nullptr && owner->adEventListener.get() == this) owner->on_interest_failed();
}

void AdDisplayListenerImplementation::adHidden() { log("Ad startappInstHidden"); }
void AdDisplayListenerImplementation::adDisplayed() { log("Ad startappInstDisplayed"); }
void AdDisplayListenerImplementation::adClicked() { log("Ad startappInstClicked"); }

// --- the adapter

void StartAppEventHandler::on_created() {
  instance = self<StartAppEventHandler>();
  NetworkRoles::startapp = self<StartAppEventHandler>();
  NetworkRoles::interstitial->set("startapp", self<StartAppEventHandler>());
  dont_destroy_on_load(object().ref());
}

void StartAppEventHandler::on_started() {
  if (device().platform() != RuntimePlatform::Android) return;  // idle: no listeners, no requests
  adEventListener = std::make_shared<AdEventListenerImplementation>(self<StartAppEventHandler>());
  adDisplayListener = std::make_shared<AdDisplayListenerImplementation>();
  count_InterestAttempt = 0;
  is_Available_Interest = false;
  request_interest();
  request_rewardvideo();
}

void StartAppEventHandler::on_destroyed() {
  adEventListener.reset();
  adDisplayListener.reset();
}

void StartAppEventHandler::show_Interestad() {
  startapp::show_ad(adDisplayListener);
  count_InterestAttempt = 0;
  request_interest();
}

void StartAppEventHandler::request_interest() {
  // The previous request's listener is let go here: whatever that request still answers is
  // heard by nobody.
  adEventListener = std::make_shared<AdEventListenerImplementation>(self<StartAppEventHandler>());
  startapp::load_ad(startapp::AdMode::Automatic, adEventListener);
}

void StartAppEventHandler::request_rewardvideo() { startapp::load_ad(startapp::AdMode::Rewarded); }

void StartAppEventHandler::show_InterestVideoad() { request_rewardvideo(); }

void StartAppEventHandler::on_interest_received() {
  is_Available_Interest = true;
  count_InterestAttempt = 0;
  log("Ad startappreceived");
}

void StartAppEventHandler::on_interest_failed() {
  is_Available_Interest = false;
  // Immediate and bounded: one request plus at most two retries before waiting for the
  // controller.
  if (count_InterestAttempt <= 1) {
    ++count_InterestAttempt;
    request_interest();
  }
  log("Ad startappfailed to receive");
}

}  // namespace fps
