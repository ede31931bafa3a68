#include "adapters/native_banner_panel.h"

#include "adapters/native_panel_parts.h"
#include "adconfig/reader_xml_controller.h"
#include "platform/log.h"

namespace fps {

std::string AdsFBNativeBanner::get_fbid() const {
  const ReaderXMLController* store = ReaderXMLController::instance.get().get();
  if (store == nullptr) return {};
  return native_panel::tier_id(firstIDcheck, secondIDcheck, store->FB_BannerNativeId, store->FB_2BannerNativeId,
                               store->FB_3BannerNativeId);
}

void AdsFBNativeBanner::on_enabled() {
  off_nativeobj();
  firstIDcheck = false;
  secondIDcheck = false;
  // Before a configuration document has been applied there are no ids: the strip stays
  // hidden and asks once one has been (on_frame).
  waiting_for_document_ = !native_panel::document_applied();
  if (!waiting_for_document_) LoadAd();
}

void AdsFBNativeBanner::on_frame() {
  if (!waiting_for_document_ || !native_panel::document_applied()) return;
  waiting_for_document_ = false;
  LoadAd();
}

void AdsFBNativeBanner::on_disabled() {
  waiting_for_document_ = false;
  dispose_shown();
}

void AdsFBNativeBanner::on_destroyed() {
  dispose_shown();
  log("NativeBannerAdTest was destroyed!");
}

void AdsFBNativeBanner::dispose_shown() {
  if (nativeBannerAd && dispose_check) {
    dispose_check = false;
    nativeBannerAd->dispose();
  }
}

void AdsFBNativeBanner::LoadAd() {
  // A shown ad is disposed; one that never got that far is simply replaced.
  dispose_shown();
  const std::string id = get_fbid();
  if (id.empty()) {
    // An empty id is never asked for: the tier counts as failed at once.
    nativeBannerAd.reset();
    native_panel::log_empty_tier("Native banner ad", firstIDcheck, secondIDcheck);
    if (native_panel::next_tier(firstIDcheck, secondIDcheck)) LoadAd();
    return;
  }
  nativeBannerAd = std::make_unique<audience_network::NativeBannerAd>(id);
  nativeBannerAd->register_game_object(object().ref());

  const auto current =
      native_panel::current_ad(self<AdsFBNativeBanner>(), &AdsFBNativeBanner::nativeBannerAd, nativeBannerAd.get());
  nativeBannerAd->on_loaded = [current] {
    if (AdsFBNativeBanner* strip = current()) strip->handle_loaded();
  };
  nativeBannerAd->on_media_downloaded = [current] {
    AdsFBNativeBanner* strip = current();
    if (strip == nullptr) return;
    strip->dispose_check = true;
    strip->on_nativeobj();
  };
  nativeBannerAd->on_failed = [current](const std::string&) {
    if (AdsFBNativeBanner* strip = current()) strip->handle_failed();
  };
  nativeBannerAd->on_impression = [] {};
  nativeBannerAd->on_clicked = [] {};
  nativeBannerAd->load_ad();
}

void AdsFBNativeBanner::handle_loaded() {
  nativeBannerAd->register_clickable_areas(
      native_panel::clickable_areas({iconImage, native_panel::object_of(callToActionButton)}));
  if (audience_network::AdChoices* choices = adChoices.get()) choices->set_ad(*nativeBannerAd);
  native_panel::write_text(advertiserName, nativeBannerAd->advertiser_name());
  native_panel::write_text(sponsored, nativeBannerAd->sponsored_translation());
  native_panel::write_button_text(callToActionButton, nativeBannerAd->call_to_action());
}

void AdsFBNativeBanner::handle_failed() {
  // A strip disabled meanwhile asks for nothing more: a later media would show it with no
  // one left to dispose of the ad until the next enable.
  if (!is_active_and_enabled()) return;
  // After the third failure the strip stays invisible until it is enabled again.
  if (native_panel::next_tier(firstIDcheck, secondIDcheck)) LoadAd();
}

void AdsFBNativeBanner::off_nativeobj() {
  show_parts(false);
  native_panel::set_background(*this, false);
}

void AdsFBNativeBanner::on_nativeobj() {
  show_parts(true);
  native_panel::set_background(*this, true);
}

void AdsFBNativeBanner::show_parts(bool shown) {
  native_panel::set_parts_active({native_panel::object_of(advertiserName), native_panel::object_of(sponsored),
                                  iconImage, native_panel::object_of(callToActionButton)},
                                 shown);
}

}  // namespace fps
