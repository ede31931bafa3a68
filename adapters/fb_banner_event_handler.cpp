#include "adapters/fb_banner_event_handler.h"

#include <string>

#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/house_ad_screen.h"
#include "platform/log.h"

namespace fps {

void FB_BannerEventHandler::on_created() {
  instance = self<FB_BannerEventHandler>();
  NetworkRoles::banner->set("fb", self<FB_BannerEventHandler>());
  dont_destroy_on_load(object().ref());
  // The banner starts off here, not at start: Adscaller asks for it while the ads object is
  // being made, and with no network delay its answer comes before this component's start.
  is_baner_on = false;
}

void FB_BannerEventHandler::on_destroyed() {
  // The view goes with the component: its banner leaves the screen and nothing it still had
  // in flight reaches this component.
  adView.reset();
}

void FB_BannerEventHandler::load_Banner() {
  const Ref<ReaderXMLController>& store = ReaderXMLController::instance;
  const std::string placement_id = store ? store->FB_BannerId : std::string();
  if (placement_id.empty()) {
    on_failbanner();
    return;
  }
  if (adView && adView->is_valid()) adView->dispose();

  adView = std::make_unique<audience_network::AdView>(placement_id, audience_network::AdSize::BANNER_HEIGHT_50);
  adView->register_for_ad_view(object().ref());
  audience_network::AdView* view = adView.get();
  Ref<FB_BannerEventHandler> self_ref = self<FB_BannerEventHandler>();
  // Only the current view may move the flag: a view that was replaced is disposed and hears
  // nothing more, and the check below keeps it that way even if one of its events was due.
  auto current = [self_ref, view] { return self_ref && self_ref->adView.get() == view; };

  adView->on_loaded = [self_ref, view, current] {
    if (!current()) return;
    log("Ad viewbaner loaded.");
    // Not over the house card: this one stays off, and the card's closing asks again.
    if (house_ad_covering()) return;
    self_ref->is_baner_on = true;
    if (const Ref<Adscaller>& admob = Adscaller::instance) admob->hide_admob_smartbanner();
    if (BannerRole* applovin = NetworkRoles::banner->find("applovin")) applovin->hide_banner();
    // The two calls above may have replaced or dropped the view: ask again.
    if (current()) view->show(audience_network::AdPosition::TOP);
  };
  adView->on_failed = [self_ref, current](const std::string& error) {
    if (!current()) return;
    self_ref->on_failbanner();
    log("Ad viewbaver failed to load with error: " + error);
  };
  adView->on_impression = [] {};
  adView->on_clicked = [] {};
  adView->load_ad();
}

void FB_BannerEventHandler::on_failbanner() {
  is_baner_on = false;
  if (const Ref<Adscaller>& admob = Adscaller::instance) admob->request_admob_smartbanner();
}

void FB_BannerEventHandler::ondestroy_Banner() {
  if (is_baner_on) {
    is_baner_on = false;
    if (adView && adView->is_valid()) adView->dispose();
  }
  log("AdViewTest was destroyed!");
}

}  // namespace fps
