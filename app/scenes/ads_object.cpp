#include "app/scenes/ads_object.h"

#include <algorithm>
#include <string>
#include <vector>

#include "adapters/adcolony_ads_event_handler.h"
#include "adapters/ads_applovin_event_handler.h"
#include "adapters/ads_chartboost_controller.h"
#include "adapters/ads_irns_handler.h"
#include "adapters/fb_banner_event_handler.h"
#include "adapters/fb_event_handler.h"
#include "adapters/startapp_event_handler.h"
#include "adapters/unity_ads_event_handler.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/ad_placements.h"
#include "mediation/adscaller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/scenes.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {
namespace {

using AddComponent = void (*)(SceneObject&);

template <class C>
void add(SceneObject& object) {
  object.add_component<C>();
}

// Every component of the ads object, made in this order: a new adapter is one line here.
// The Audience Network banner comes before Adscaller, which asks for that banner while it
// is being made; the adapters after the mediation controller register themselves when
// they are made and are reached through their role slots.
constexpr AddComponent kAdsComponents[] = {
    add<FB_BannerEventHandler>,    add<Adscaller>,
    add<MainAdsManagerController>, add<AdsApplovinEventHandler>,
    add<Ads_IrnSHandler>,          add<FBEventHandler>,
    add<StartAppEventHandler>,     add<UnityAdsEventHandler>,
    add<AdColonyAdsEventHandler>,  add<AdsChartboostController>,
};

// AdColony tells a rewarded zone from an interstitial one only by the zone's own settings on
// the network's side. On the simulated market that is the exchange's list of rewarded zones:
// the zone the documents name as the video zone goes on it when the ads object is made, which
// is when the AdColony adapter reads its zones from the same store.
void mark_adcolony_video_zone() {
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  if (!store || store->AdcolonyIdVideo.empty()) return;
  std::vector<std::string>& rewarded = ad_exchange().network_settings(AdNetwork::AdColony).rewarded_ids;
  if (std::find(rewarded.begin(), rewarded.end(), store->AdcolonyIdVideo) == rewarded.end()) {
    rewarded.push_back(store->AdcolonyIdVideo);
  }
}

}  // namespace

Template ads_object_template() {
  return Template{"AdsCaller", [](SceneObject& root) {
                    mark_adcolony_video_zone();
                    for (AddComponent add_component : kAdsComponents) add_component(root);
                  }};
}

}  // namespace fps::app
