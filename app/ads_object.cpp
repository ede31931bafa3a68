#include "app/ads_object.h"

#include "adapters/ads_applovin_event_handler.h"
#include "adapters/ads_irns_handler.h"
#include "adapters/fb_banner_event_handler.h"
#include "mediation/ad_placements.h"
#include "mediation/adscaller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/scenes.h"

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
// they are made and are reached through their singletons or role slots.
constexpr AddComponent kAdsComponents[] = {
    add<FB_BannerEventHandler>,
    add<Adscaller>,
    add<MainAdsManagerController>,
    add<AdsApplovinEventHandler>,
    add<Ads_IrnSHandler>,
};

}  // namespace

Template ads_object_template() {
  return Template{"AdsCaller", [](SceneObject& root) {
                    for (AddComponent add_component : kAdsComponents) add_component(root);
                  }};
}

}  // namespace fps::app
