#include "adapters/ads_applovin_event_handler.h"

#include "adapters/consent.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/house_ad_screen.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/log.h"

namespace fps {
namespace {

// Sits on the child object that the SDK sends its events to, and hands them to the adapter.
// It goes with the adapter's object, so events due after that reach nothing.
class AppLovinEventRelay : public Component, public applovin::EventReceiver {
 public:
  Ref<AdsApplovinEventHandler> target;
  void onAppLovinEventReceived(const std::string& ev) override {
    if (target) target->onAppLovinEventReceived(ev);
  }
};

}  // namespace

void AdsApplovinEventHandler::on_created() {
  instance = self<AdsApplovinEventHandler>();
  NetworkRoles::interstitial->set("applovin", self<AdsApplovinEventHandler>());
  NetworkRoles::video->set("applovin", self<AdsApplovinEventHandler>());
  NetworkRoles::banner->set("applovin", self<AdsApplovinEventHandler>());
  dont_destroy_on_load(object().ref());
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  applovin::set_sdk_key(store ? store->ApplovinKey : std::string());
}

void AdsApplovinEventHandler::on_started() {
  applovin::initialize_sdk();
  // The SDK finds its receiver by name. This object keeps the name it was given; a child
  // under the receiver's name carries the events here, and goes when this object goes.
  if (object().name != kEventObjectName && !object().find_child(kEventObjectName)) {
    Ref<SceneObject> receiver = create_object(kEventObjectName, object().ref());
    receiver->add_component<AppLovinEventRelay>()->target = self<AdsApplovinEventHandler>();
  }
  applovin::set_event_receiver(kEventObjectName);
  applovin::set_has_user_consent(AdConsent::setting->applovin_text());
  applovin::set_rewarded_video_username("demo_user");
  applovin::load_rewarded_interstitial();
  applovin::preload_interstitial();
}

bool AdsApplovinEventHandler::is_AvailableInstertitial() { return applovin::has_preloaded_interstitial(); }
void AdsApplovinEventHandler::ShowInterstitial() { applovin::show_interstitial(); }
void AdsApplovinEventHandler::requestInterstitial() { applovin::preload_interstitial(); }

bool AdsApplovinEventHandler::is_AvailablerewardedVideo() { return applovin::is_incentivized_ad_ready(); }
void AdsApplovinEventHandler::ShowRewardedInterstitial() { applovin::show_rewarded_interstitial(); }
void AdsApplovinEventHandler::requestRewardedInsterstitial() { applovin::load_rewarded_interstitial(); }

void AdsApplovinEventHandler::showBanner() {
  hidebanner();
  if (house_ad_covering()) return;  // nothing comes up over the house card
  applovin::set_ad_position(applovin::AD_POSITION_TOP, applovin::AD_POSITION_TOP);
  applovin::show_ad();
}

void AdsApplovinEventHandler::hidebanner() { applovin::hide_ad(); }

void AdsApplovinEventHandler::onAppLovinEventReceived(const std::string& ev) {
  if (ev == "REWARDAPPROVEDINFO") {
    if (const Ref<MainAdsManagerController>& manager = MainAdsManagerController::instance) manager->give_Reward();
  } else if (ev == "HIDDENINTER") {
    log("interstiital closed. preload the interstitial");
    applovin::preload_interstitial();
  } else if (ev == "HIDDENREWARDED") {
    log("rewarded video closed. Preload the next video");
    applovin::load_rewarded_interstitial();
  }
}

}  // namespace fps
