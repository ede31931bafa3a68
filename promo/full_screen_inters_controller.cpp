#include "promo/full_screen_inters_controller.h"

#include <cstddef>

#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/house_ad_screen.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/scenes.h"
#include "promo/promotion_picture.h"

namespace fps {
namespace {

ReaderXMLController* store() { return ReaderXMLController::instance.get().get(); }

}  // namespace

SceneObject& FullScreen_IntersController::picture_object() { return picture ? *picture : object(); }

void FullScreen_IntersController::on_enabled() {
  hide_promotion_picture(picture_object());  // no picture until one is loaded
  const ReaderXMLController* s = store();
  if (s != nullptr && s->is_ParsingDone && s->checkAdIcon) {
    if (!closing_) HouseAdScreen::covering = true;
    icon_Controller();
  } else {
    // House ads off, or the configuration not done: the card goes at once.
    closing_ = true;
    HouseAdScreen::covering = false;
    unload_scene(MainAdsManagerController::kHouseAdScene);
  }
}

void FullScreen_IntersController::icon_Controller() {
  const ReaderXMLController* s = store();
  if (s == nullptr || s->FullInst_list.empty()) return;
  std::size_t index = 0;
  if (s->fullinters_firstload && s->fullinters_iterate) {
    index = static_cast<std::size_t>(random_range(0, static_cast<int>(s->FullInst_list.size())));
  } else if (!s->fullinters_firstload) {
    return;  // nothing known to be cached: the card stays empty until it is closed
  }
  // With only the first image cached, entry 0 is the one to show.
  temp_iconurl = s->FullInst_list[index];
  temp_addpackage = ReaderXMLController::Get_package(temp_iconurl, ".").value_or(std::string());
  start_routine(LoadSave_Icon_Routine());
}

Routine FullScreen_IntersController::LoadSave_Icon_Routine() {
  const ReaderXMLController* s = store();
  Ref<FullScreen_IntersController> self_ref = self<FullScreen_IntersController>();
  return load_promotion_picture(PictureLoad{temp_addpackage, temp_iconurl,
                                            s != nullptr ? s->fullinters_linkKey : std::string(),
                                            picture_object().ref(), [self_ref](bool shown) {
                                              // The picture object hides; the close button and
                                              // the back key stay.
                                              if (!shown && self_ref) self_ref->picture_object().set_active(false);
                                            }});
}

void FullScreen_IntersController::on_frame() {
  if (input().back_key_released()) on_CloseButton();
}

void FullScreen_IntersController::on_CloseButton() {
  if (closing_) return;
  closing_ = true;
  // The screen is free before the banner is asked for, so the banner may come up at once.
  HouseAdScreen::covering = false;
  if (Adscaller* ads = Adscaller::instance.get().get()) ads->request_smartbanner();
  unload_scene(MainAdsManagerController::kHouseAdScene);
}

void FullScreen_IntersController::on_ClickAdButton() {
  if (closing_ || temp_addpackage.empty()) return;  // no app on the card to link to
  device().open_url("market://details?id=" + temp_addpackage);
}

void FullScreen_IntersController::on_destroyed() {
  if (!closing_) HouseAdScreen::covering = false;
}

}  // namespace fps
