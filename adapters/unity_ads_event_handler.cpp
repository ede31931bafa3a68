/*
 * Connects Unity Ads to the mediation's interstitial and video roles. A show first asks the
 * network whether its placement is ready, then hands over a callback that brings the result back
 * to AdResult_Interst or AdResult_Video. Those log the outcome, and a finished rewarded video also
 * goes on to the ads manager for the reward.
 */
#include "adapters/unity_ads_event_handler.h"

#include "adconfig/reader_xml_controller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/device.h"
#include "platform/log.h"

namespace fps {

void UnityAdsEventHandler::on_created() {
  instance = self<UnityAdsEventHandler>();
  NetworkRoles::interstitial->set("unityad", self<UnityAdsEventHandler>());
  NetworkRoles::video->set("unityad", self<UnityAdsEventHandler>());
  dont_destroy_on_load(object().ref());
}

void UnityAdsEventHandler::on_started() {
  // The role slots are filled in on_created whatever the platform, so this adapter stays
  // registered even where it returns here without initialising the network.
  if (device().platform() != RuntimePlatform::Android || !unity_ads::is_supported()) return;
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  // The id is read once, at start; without a store the network is initialised with an empty one.
  unity_ads::initialize(store ? store->UnityId : std::string(), true);
}

bool UnityAdsEventHandler::is_interestitialAD_Available() { return unity_ads::is_ready(kInterstitialPlacement); }
bool UnityAdsEventHandler::is_VideoAD_Available() { return unity_ads::is_ready(kVideoPlacement); }

// The result callbacks hold a Ref: a result that comes after this component is gone reaches
// nothing.
void UnityAdsEventHandler::show_Interst_Ad() {
  // When nothing is ready the call ends silently: no callback is registered, so no result is
  // logged.
  if (!is_interestitialAD_Available()) return;
  Ref<UnityAdsEventHandler> self_ref = self<UnityAdsEventHandler>();
  unity_ads::show(kInterstitialPlacement, {[self_ref](unity_ads::ShowResult result) {
                    if (self_ref) self_ref->AdResult_Interst(result);
                  }});
}

void UnityAdsEventHandler::show_RewardVideo_Ad() {
  if (!is_VideoAD_Available()) return;
  Ref<UnityAdsEventHandler> self_ref = self<UnityAdsEventHandler>();
  unity_ads::show(kVideoPlacement, {[self_ref](unity_ads::ShowResult result) {
                    if (self_ref) self_ref->AdResult_Video(result);
                  }});
}

void UnityAdsEventHandler::AdResult_Interst(unity_ads::ShowResult result) {
  switch (result) {
    case unity_ads::ShowResult::Finished: log("Ad unityInterstFinished"); break;
    case unity_ads::ShowResult::Skipped: log("Ad unityInterstSkipped"); break;
    case unity_ads::ShowResult::Failed: log("Ad unityInterstFailed"); break;
  }
}

void UnityAdsEventHandler::AdResult_Video(unity_ads::ShowResult result) {
  switch (result) {
    case unity_ads::ShowResult::Finished:
      log("Ad VideoFinished");
      // Only this case pays out, skipped and failed videos do not; with no manager set, the finish
      // is logged but no reward is given.
      if (const Ref<MainAdsManagerController>& manager = MainAdsManagerController::instance) manager->give_Reward();
      break;
    case unity_ads::ShowResult::Skipped: log("Ad VideoSkipped"); break;
    case unity_ads::ShowResult::Failed: log("Ad VideoFailed"); break;
  }
}

}  // namespace fps
