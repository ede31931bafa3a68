/*
 * Passes the mediation controller's "cb" interstitial and video calls on to the Chartboost SDK and
 * turns a completed video into a reward. Creation fills the role slots and makes the SDK object;
 * start then sets up caching and the reward handler before it asks for the first two ads. From
 * there the controller drives everything through the role methods.
 */
#include "adapters/ads_chartboost_controller.h"

#include "adconfig/reader_xml_controller.h"
#include "mediation/main_ads_manager_controller.h"

namespace fps {
namespace {

// Queries, cache requests and shows must all name the same location, or a readiness answer would
// be about a different ad than the one shown.
constexpr const char* kLocation = chartboost::kLocationDefault;

}  // namespace

void AdsChartboostController::on_created() {
  instance = self<AdsChartboostController>();
  NetworkRoles::interstitial->set("cb", self<AdsChartboostController>());
  NetworkRoles::video->set("cb", self<AdsChartboostController>());
  dont_destroy_on_load(object().ref());
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  // Without a store both ids go in as empty strings; the call is made either way.
  chartboost::create_with_app_id(store ? store->CBAppId : std::string(), store ? store->CBSignId : std::string());
}

void AdsChartboostController::on_started() {
  chartboost::set_auto_cache_ads(true);
  // The handler holds a Ref: a completion due after this component is gone reaches nothing.
  Ref<AdsChartboostController> self_ref = self<AdsChartboostController>();
  // Both event arguments are ignored, so the location and the amount do not affect the reward.
  completed_ = chartboost::subscribe_did_complete_rewarded_video([self_ref](const std::string&, int) {
    if (!self_ref) return;
    if (const Ref<MainAdsManagerController>& manager = MainAdsManagerController::instance) manager->give_Reward();
  });
  load_rewardedvideo();
  load_instertital();
}

void AdsChartboostController::on_disabled() {
  chartboost::unsubscribe(completed_);
  completed_ = 0;
}

bool AdsChartboostController::is_AvailableInstertitial() { return chartboost::has_interstitial(kLocation); }

void AdsChartboostController::show_instertitial() {
  if (chartboost::has_interstitial(kLocation)) chartboost::show_interstitial(kLocation);
}

void AdsChartboostController::load_instertital() {
  if (!chartboost::has_interstitial(kLocation)) chartboost::cache_interstitial(kLocation);
}

bool AdsChartboostController::is_Chartboost_VideoAvailable() { return chartboost::has_rewarded_video(kLocation); }

void AdsChartboostController::show_rewardedvideo() {
  if (chartboost::has_rewarded_video(kLocation)) chartboost::show_rewarded_video(kLocation);
}

void AdsChartboostController::load_rewardedvideo() {
  // An ad still being fetched does not count as cached, so calling again before it arrives sends
  // another request.
  if (!chartboost::has_rewarded_video(kLocation)) chartboost::cache_rewarded_video(kLocation);
}

}  // namespace fps
