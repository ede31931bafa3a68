/*
 * Serves the "irns" roles through the ironSource agent and trades the banner place with AppLovin
 * and AdMob. Creation initialises the SDK, and start subscribes to its events and asks for a
 * banner. Loading and displaying a banner are separate steps, joined by isbanneravailable: the
 * load events write it, and loadbanner and showbanner read it to choose what to do.
 */
#include "adapters/ads_irns_handler.h"

#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/house_ad_screen.h"
#include "mediation/main_ads_manager_controller.h"

namespace fps {

void Ads_IrnSHandler::on_created() {
  instance = self<Ads_IrnSHandler>();
  NetworkRoles::interstitial->set("irns", self<Ads_IrnSHandler>());
  NetworkRoles::video->set("irns", self<Ads_IrnSHandler>());
  NetworkRoles::banner->set("irns", self<Ads_IrnSHandler>());
  dont_destroy_on_load(object().ref());
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  ironsource::agent().init(store ? store->IronSKey : std::string());
  // Comes after init, since the agent needs its key before it can load.
  ironsource::agent().load_interstitial();
}

void Ads_IrnSHandler::on_started() {
  ironsource::Agent& sdk = ironsource::agent();
  // Handlers hold a Ref: after this component is gone an event reaches nothing, even if the
  // unsubscribe of on_disabled were missed.
  Ref<Ads_IrnSHandler> self_ref = self<Ads_IrnSHandler>();
  video_ended_ = sdk.subscribe_rewarded_video_ad_ended([self_ref] {
    if (!self_ref) return;
    if (const Ref<MainAdsManagerController>& manager = MainAdsManagerController::instance) manager->give_Reward();
  });
  banner_loaded_ = sdk.subscribe_banner_ad_loaded([self_ref] {
    if (!self_ref) return;
    if (BannerRole* applovin = NetworkRoles::banner->find("applovin")) applovin->hide_banner();
    self_ref->isbanneravailable = true;
    // The loaded banner is kept off the screen here; a later loadbanner or showbanner displays it.
    ironsource::agent().hide_banner();
  });
  banner_failed_ = sdk.subscribe_banner_ad_load_failed([self_ref](const ironsource::Error&) {
    if (!self_ref) return;
    self_ref->isbanneravailable = false;
    // find gives null when no adapter holds the "applovin" slot, and then no banner replaces the
    // failed one.
    if (BannerRole* applovin = NetworkRoles::banner->find("applovin")) applovin->show_banner();
  });
  // Comes last so that both banner handlers are in place before an answer can arrive.
  loadbanner();
}

void Ads_IrnSHandler::on_disabled() { unsubscribe_all(); }

void Ads_IrnSHandler::unsubscribe_all() {
  ironsource::Agent& sdk = ironsource::agent();
  // Loops over pointers so that the zero lands in the members themselves; a loop over copies would
  // leave the old ids in place.
  for (ironsource::Subscription* s : {&video_ended_, &banner_loaded_, &banner_failed_}) {
    sdk.unsubscribe(*s);
    *s = 0;
  }
}

void Ads_IrnSHandler::load_instertital() {
  if (!ironsource::agent().is_interstitial_ready()) ironsource::agent().load_interstitial();
}

void Ads_IrnSHandler::show_instertitial() {
  if (ironsource::agent().is_interstitial_ready()) ironsource::agent().show_interstitial();
}

void Ads_IrnSHandler::load_rewardedvideo() {
  // The SDK has no video load of its own; an interstitial load is what is asked for.
  if (!ironsource::agent().is_rewarded_video_available()) ironsource::agent().load_interstitial();
}

void Ads_IrnSHandler::show_rewardedvideo() {
  if (ironsource::agent().is_rewarded_video_available()) ironsource::agent().show_rewarded_video();
}

// Takes two calls to put a banner up: with the flag false the first only requests one, the loaded
// event sets the flag, and the next call hides the other networks' banners and displays it.
void Ads_IrnSHandler::loadbanner() {
  if (isbanneravailable) {
    if (house_ad_covering()) return;  // it waits, hidden, until the house card has closed
    if (BannerRole* applovin = NetworkRoles::banner->find("applovin")) applovin->hide_banner();
    if (const Ref<Adscaller>& admob = Adscaller::instance) admob->hide_admob_smartbanner();
    ironsource::agent().display_banner();
  } else {
    ironsource::agent().load_banner(ironsource::BannerSize::BANNER, ironsource::BannerPosition::TOP);
  }
}

// Leaves isbanneravailable as it is, so showbanner can bring the same banner back without a new
// load.
void Ads_IrnSHandler::hidebanner() { ironsource::agent().hide_banner(); }

// Unlike loadbanner, this requests nothing when no banner is loaded and leaves the AppLovin and
// AdMob banners alone.
void Ads_IrnSHandler::showbanner() {
  if (isbanneravailable && !house_ad_covering()) ironsource::agent().display_banner();
}

}  // namespace fps
