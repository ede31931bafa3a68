#include "adapters/native_ad_panel.h"

#include "adapters/native_panel_parts.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "platform/log.h"
#include "platform/process_static.h"
#include "platform/scenes.h"

namespace fps {
namespace {

using Store = ReaderXMLController;

// One row of the placement table: the screen's switch and its three tiers of ids.
struct PlacementRow {
  bool Store::*native_switch;
  std::string Store::*first;
  std::string Store::*second;
  std::string Store::*third;
};

// The row of `place`, or nullptr for a value outside the table.
const PlacementRow* row_of(NAd_Placement place) {
  static const PlacementRow rows[] = {
      {&Store::checkNative, &Store::FB_NativeId, &Store::FB_2NativeId, &Store::FB_3NativeId},
      {&Store::checkNative_Loading, &Store::FB_NativeId_Loading, &Store::FB_2NativeId_Loading,
       &Store::FB_3NativeId_Loading},
      {&Store::checkNative_Pause, &Store::FB_NativeId_Pause, &Store::FB_2NativeId_Pause, &Store::FB_3NativeId_Pause},
      {&Store::checkNative_Success, &Store::FB_NativeId_Success, &Store::FB_2NativeId_Success,
       &Store::FB_3NativeId_Success},
      {&Store::checkNative_Fail, &Store::FB_NativeId_Fail, &Store::FB_2NativeId_Fail, &Store::FB_3NativeId_Fail},
      {&Store::checkNative_Exit, &Store::FB_NativeId_Exit, &Store::FB_2NativeId_Exit, &Store::FB_3NativeId_Exit},
  };
  const int index = static_cast<int>(place);
  if (index < 0 || index >= static_cast<int>(std::size(rows))) return nullptr;
  return &rows[index];
}

constexpr int kMainMenuBuildIndex = 0;

// The panel that put the shared AdMob rectangle up; only that one takes it down, so a
// panel that goes in the frame another one comes (the menu's under the exit dialog) leaves
// the newcomer's rectangle standing.
ProcessStatic<Ref<AdsFBNativeADs>> rectangle_shown_by;

// Takes the AdMob rectangle down when `panel` put it up: a native ad shows in its place, or
// the panel's screen is gone.
void hide_rectangle(const AdsFBNativeADs& panel) {
  Ref<AdsFBNativeADs>& owner = rectangle_shown_by.get();
  if (owner.get() != &panel) return;
  owner = {};
  if (Adscaller* admob = Adscaller::instance.get().get(); admob != nullptr && admob->checkisrectangle) {
    admob->hide_admob_mediumrectangle();
  }
}

}  // namespace

std::string AdsFBNativeADs::get_fbid() const {
  const Store* store = Store::instance.get().get();
  const PlacementRow* row = row_of(nAd_Place);
  if (store == nullptr || row == nullptr) return {};
  return native_panel::tier_id(firstIDcheck, secondIDcheck, store->*row->first, store->*row->second,
                               store->*row->third);
}

bool AdsFBNativeADs::native_switched_off_here() const {
  const Store* store = Store::instance.get().get();
  const PlacementRow* row = row_of(nAd_Place);
  // A placement outside the table has no switch: it asks for an ad (with an empty id).
  return store != nullptr && row != nullptr && store->*row->native_switch;
}

void AdsFBNativeADs::on_enabled() {
  check_isActive = true;
  off_nativeobj();
  firstIDcheck = false;
  secondIDcheck = false;
  // Before a configuration document has been applied there is no id and no switch to read:
  // the panel stays hidden and asks once one has been (on_frame).
  waiting_for_document_ = !native_panel::document_applied();
  if (!waiting_for_document_) ask_or_fall_back();
}

void AdsFBNativeADs::on_frame() {
  if (!waiting_for_document_ || !native_panel::document_applied()) return;
  waiting_for_document_ = false;
  ask_or_fall_back();
}

void AdsFBNativeADs::ask_or_fall_back() {
  // The main menu's own panel asks whatever its switch says.
  if (active_scene_build_index() == kMainMenuBuildIndex && nAd_Place == NAd_Placement::NativeMain) {
    LoadAd();
    return;
  }
  if (!native_switched_off_here()) {
    LoadAd();
    return;
  }
  rectangle_fallback();
}

void AdsFBNativeADs::on_disabled() {
  check_isActive = false;
  waiting_for_document_ = false;
  native_panel::set_parts_active({Adicon}, false);
  native_panel::set_parts_active({NativeBaner}, false);
  dispose_shown();
  hide_rectangle(*this);
}

void AdsFBNativeADs::on_destroyed() {
  hide_rectangle(*this);
  dispose_shown();
  log("NativeAdTest was destroyed!");
}

void AdsFBNativeADs::dispose_shown() {
  if (nativeAd && dispose_check) {
    dispose_check = false;
    nativeAd->dispose();
  }
}

void AdsFBNativeADs::LoadAd() {
  // A shown ad is disposed; one that never got that far is simply replaced (destroying it
  // drops whatever it still had in flight).
  dispose_shown();
  const std::string id = get_fbid();
  if (id.empty()) {
    // An empty id is never asked for: the tier counts as failed at once.
    nativeAd.reset();
    native_panel::log_empty_tier("Native ad", firstIDcheck, secondIDcheck);
    onfail_Event();
    return;
  }
  nativeAd = std::make_unique<audience_network::NativeAd>(id);
  nativeAd->register_game_object(object().ref());

  const auto current = native_panel::current_ad(self<AdsFBNativeADs>(), &AdsFBNativeADs::nativeAd, nativeAd.get());
  nativeAd->on_loaded = [current] {
    if (AdsFBNativeADs* panel = current()) panel->handle_loaded();
  };
  nativeAd->on_media_downloaded = [current] {
    AdsFBNativeADs* panel = current();
    if (panel == nullptr) return;
    log("Native ad media downloaded");
    panel->onsucess_Event();
  };
  nativeAd->on_failed = [current](const std::string& error) {
    AdsFBNativeADs* panel = current();
    if (panel == nullptr) return;
    log("nativeadfailedwith-" + error);
    panel->onfail_Event();
  };
  nativeAd->on_impression = [current] {
    AdsFBNativeADs* panel = current();
    if (panel == nullptr) return;
    log("impressionlog");
    // The panel was disabled before its ad was seen: the ad goes now.
    if (!panel->check_isActive && panel->dispose_check) {
      panel->dispose_check = false;
      panel->nativeAd->dispose();
    }
  };
  nativeAd->on_clicked = [] {};
  nativeAd->load_ad();
}

void AdsFBNativeADs::handle_loaded() {
  nativeAd->register_clickable_areas(
      native_panel::clickable_areas({mediaView, native_panel::object_of(callToActionButton), iconImage}));
  if (audience_network::AdChoices* choices = adChoices.get()) choices->set_ad(*nativeAd);
  native_panel::write_text(advertiserName, nativeAd->advertiser_name());
  native_panel::write_text(socialContext, nativeAd->social_context());
  native_panel::write_text(body, nativeAd->body());
  native_panel::write_text(sponsored, nativeAd->sponsored_translation());
  native_panel::write_button_text(callToActionButton, nativeAd->call_to_action());
  // The parts stay hidden until the media is in.
}

void AdsFBNativeADs::onsucess_Event() {
  dispose_check = true;
  hide_rectangle(*this);
  on_nativeobj();
}

void AdsFBNativeADs::onfail_Event() {
  if (!check_isActive) return;  // the screen was left while the tiers were failing
  if (native_panel::next_tier(firstIDcheck, secondIDcheck)) {
    LoadAd();
  } else {
    rectangle_fallback();  // no further request during this enable
  }
}

void AdsFBNativeADs::rectangle_fallback() {
  if (Adscaller* admob = Adscaller::instance.get().get()) {
    if (admob->checkisrectangle) {
      admob->show_admob_mediumrectangle();
      rectangle_shown_by.get() = self<AdsFBNativeADs>();
      return;  // the fallback objects are not touched
    }
    admob->request_admob_mediumrectangle();
  }
  if (Adicon) {
    Adicon->set_active(true);
    native_panel::set_parts_active({NativeBaner}, true);
  }
}

void AdsFBNativeADs::off_nativeobj() {
  show_parts(false);
  native_panel::set_background(*this, false);
}

void AdsFBNativeADs::on_nativeobj() {
  show_parts(true);
  native_panel::set_background(*this, true);
}

void AdsFBNativeADs::show_parts(bool shown) {
  native_panel::set_parts_active(
      {native_panel::object_of(advertiserName), native_panel::object_of(socialContext), native_panel::object_of(body),
       mediaView, iconImage, native_panel::object_of(callToActionButton)},
      shown);
}

}  // namespace fps
