#include "promo/ad_icon_shower.h"

#include <cstddef>

#include "adconfig/reader_xml_controller.h"
#include "platform/device.h"
#include "platform/random.h"
#include "promo/promotion_picture.h"

namespace fps {
namespace {

// How often the next-image step draws before it settles for the link it already has.
constexpr int kMaxDraws = 5;

ReaderXMLController* store() { return ReaderXMLController::instance.get().get(); }

const std::string& icon_link_key() {
  static const std::string none;
  const ReaderXMLController* s = store();
  return s != nullptr ? s->icon_linkKey : none;
}

std::string package_of(const std::string& link) {
  return ReaderXMLController::Get_package(link, ".").value_or(std::string());
}

const std::string& random_entry(const std::vector<std::string>& list) {
  return list[static_cast<std::size_t>(random_range(0, static_cast<int>(list.size())))];
}

}  // namespace

ReaderXMLController* AdIcon_Shower::usable_store() {
  ReaderXMLController* s = store();
  if (s == nullptr || !s->is_ParsingDone || !s->checkAdIcon || s->Iconlist.empty()) return nullptr;
  return s;
}

bool AdIcon_Shower::has_child_icon() const { return AdiconSwitch && static_cast<bool>(adiconchild); }

void AdIcon_Shower::on_enabled() {
  // The rotation step comes first, before the checks that may hide the carousel: an enable
  // that finds a child picture loaded moves the rotation on at once.
  switch_IconController();
  hide_promotion_picture(object());
  if (usable_store() != nullptr) {
    icon_Controller();
  } else {
    object().set_active(false);
  }
}

void AdIcon_Shower::icon_Controller() {
  ReaderXMLController* s = store();
  if (s == nullptr) return;
  if (AdiconSwitch) {
    if (object().child_count() > 0) {
      adiconchild = object().child(0);
    } else {
      AdiconSwitch = false;
    }
  }
  if (s->Iconlist.empty()) return;
  if (s->icon_firstload && s->icon_iterate) {
    // Every picture is cached: any entry will do.
    temp_iconurl = random_entry(s->Iconlist);
    temp_addpackage = package_of(temp_iconurl);
    loadicons();
  } else if (s->icon_firstload) {
    // Only the first picture is known to be cached. The main picture is loaded twice here
    // (once more by loadicons()); both loads read the same fields and write the same bytes.
    temp_iconurl = s->Iconlist.front();
    temp_addpackage = package_of(temp_iconurl);
    start_routine(LoadSave_Icon_Routine());
    loadicons();
  }
  // Nothing cached yet: the carousel stays up with no picture.
}

void AdIcon_Shower::loadicons() {
  if (has_child_icon()) {
    tempChild_addpackage = temp_addpackage;
    tempChild_iconurl = temp_iconurl;
    start_routine(LoadSave_Icon_Routine());
    start_routine(ChildObj_LoadSave_Icon_Routine());
    start_routine(CallManageRoutine());
  } else {
    start_routine(LoadSave_Icon_Routine());
  }
}

Routine AdIcon_Shower::LoadSave_Icon_Routine() {
  Ref<AdIcon_Shower> self_ref = self<AdIcon_Shower>();
  return load_promotion_picture(
      PictureLoad{temp_addpackage, temp_iconurl, icon_link_key(), object().ref(), [self_ref](bool shown) {
                    // Without its picture the carousel hides until it is activated again.
                    if (!shown && self_ref) self_ref->object().set_active(false);
                  }});
}

Routine AdIcon_Shower::ChildObj_LoadSave_Icon_Routine() {
  Ref<AdIcon_Shower> self_ref = self<AdIcon_Shower>();
  // A missing child picture is fetched from the main icon's link and cached under the
  // child's package.
  return load_promotion_picture(
      PictureLoad{tempChild_addpackage, temp_iconurl, icon_link_key(), adiconchild, [self_ref](bool shown) {
                    AdIcon_Shower* carousel = self_ref.get();
                    if (carousel == nullptr) return;
                    if (shown) {
                      carousel->is_childimage = static_cast<bool>(carousel->adiconchild);
                    } else {
                      if (carousel->adiconchild) carousel->adiconchild->set_active(false);
                      carousel->is_childimage = false;
                    }
                  }});
}

Routine AdIcon_Shower::CallManageRoutine() {
  // Real time throughout: the rotation goes on while the game is paused.
  co_await wait_real_seconds(kChildShowDelay);
  if (is_childimage && adiconchild) adiconchild->set_active(true);
  co_await wait_real_seconds(kMainSwapDelay);
  if (is_childimage) {
    temp_iconurl = tempChild_iconurl;
    temp_addpackage = tempChild_addpackage;
    start_routine(LoadSave_Icon_Routine());
  }
  co_await wait_real_seconds(kNextStepDelay);
  switch_IconController();
}

void AdIcon_Shower::switch_IconController() {
  if (!is_childimage && loopturn < 2) {
    ++loopturn;  // the rotation rests until the next enable
    return;
  }
  // The third step in a row without a child picture starts the rotation afresh.
  if (!is_childimage) stop_all_routines();
  loopturn = 0;
  loadnextimage();
}

void AdIcon_Shower::loadnextimage() {
  is_childimage = false;
  ReaderXMLController* s = store();
  // Nothing to draw from, or nowhere to show what is drawn: no rotation.
  if (s == nullptr || s->Iconlist.empty() || !has_child_icon()) return;
  const std::string remembered = tempChild_iconurl;
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    tempChild_iconurl = random_entry(s->Iconlist);
    if (tempChild_iconurl != remembered) break;
  }
  // The child loads the package of the main icon's current link, not of the link just
  // drawn: the drawn one reaches the main icon a rotation later.
  tempChild_addpackage = package_of(temp_iconurl);
  start_routine(ChildObj_LoadSave_Icon_Routine());
  start_routine(CallManageRoutine());
}

void AdIcon_Shower::on_Icon_Click() {
  if (temp_addpackage.empty()) return;  // no picture shown yet: no app to link to
  device().open_url("market://details?id=" + temp_addpackage);
}

void AdIcon_Shower::OnCrossbtn() {
  if (!object().active_in_hierarchy()) return;
  object().set_active(false);
  // A timed call, so it runs although the object is inactive; game time, so a frozen game
  // keeps the carousel hidden until it runs again.
  invoke([this] { On_nowObject(); }, kCrossSeconds);
}

void AdIcon_Shower::On_nowObject() { object().set_active(true); }

}  // namespace fps
