// The title scene: play, more apps, rate us and exit, with the exit dialog, the loading
// indicator of the first play and the click sound. It carries a Mainplayprefab as well, so a
// run that starts here (--scene title) still makes the configuration object the store
// buttons need; the once-per-process flag keeps it to one object.

#include "app/scenes/boot_objects.h"
#include "app/scenes/scenes.h"
#include "app/scenes/sound_set.h"
#include "app/scenes/ui_builder.h"
#include "game/loading_arc.h"
#include "game/time_scale_markers.h"
#include "game/title_menu.h"
#include "game/tweens.h"
#include "platform/audio.h"

namespace fps::app {
namespace {

const Vec2 kTitleButton{340, 70};

void build_title_scene() {
  make_mainplay_prefab();
  create_object("SceneMarker")->add_component<tst>();

  auto menu_object = create_object("MainMenusssss");
  menu_object->add_component<AudioSource>();  // the clicks play on the menu's own source
  auto menu = menu_object->add_component<MainMenusssss>();
  menu->buttonSound = game_sound("click");

  auto canvas = make_canvas("TitleCanvas");
  auto page =
      make_panel(canvas, "TitlePanel", {0, 0}, {kReferenceWidth, kReferenceHeight}, Color{0.1f, 0.08f, 0.05f, 0.95f});
  // Below the top banner; the title keeps to the top edge, the buttons to the centre, with
  // room between them for a screen whose insets move one against the other.
  make_text(page, "TitleName", {0, 210}, {900, 90}, "FPS Shooter", 64);
  auto button = [&](const std::string& name, Vec2 at, const std::string& label, void (MainMenusssss::*op)(),
                    Tweenbuttons from) {
    auto b = make_button(page, name, at, kTitleButton, label, [menu, op] {
      if (menu) (menu.get()->*op)();
    });
    auto tween = b->object().add_component<tweens>();
    tween->buttonTween = from;
    tween->startpos_anim = 900;
    return b->object().ref();
  };
  menu->btplay = button("Play", {0, 100}, "Play", &MainMenusssss::Play, Tweenbuttons::slideToLeftSide);
  menu->btmoreapps = button("MoreApps", {0, 10}, "More apps", &MainMenusssss::MoreApps, Tweenbuttons::slideToRightSide);
  menu->btrateus = button("RateUs", {0, -80}, "Rate us", &MainMenusssss::RateUs, Tweenbuttons::slideToLeftSide);
  menu->btexit = button("Exit", {0, -170}, "Exit", &MainMenusssss::Exit, Tweenbuttons::slideToRightSide);

  auto dialog = make_panel(canvas, "ExitDialog", {0, 0}, {640, 340}, Color{0.2f, 0.05f, 0.05f, 0.95f});
  make_text(dialog, "ExitQuestion", {0, 80}, {580, 60}, "Leave the game?", 32);
  make_button(dialog, "ButtonYes", {-140, -70}, {220, 70}, "Yes", [menu] {
    if (menu) menu->ButtonYes();
  });
  make_button(dialog, "ButtonNo", {140, -70}, {220, 70}, "No", [menu] {
    if (menu) menu->ButtonNo();
  });
  dialog->set_active(false);
  menu->dialogexit = dialog;

  auto loading = make_panel(canvas, "TitleLoading", {0, -280}, {500, 90}, Color{0, 0, 0, 0.8f});
  auto spinner = create_object("TitleSpinner", loading);
  spinner->transform.local_position = Vec3{-180, 0, 0};
  spinner->add_component<RectTransform>()->size = Vec2{70, 70};
  auto arc = spinner->add_component<Image>();
  arc->fill_method = Image::FillMethod::Radial360;
  arc->set_fill_amount(0);
  spinner->add_component<Loading>();
  make_text(loading, "TitleLoadingText", {40, 0}, {360, 60}, "Loading", 30);
  loading->set_active(false);
  menu->loading = loading;
}

}  // namespace

SceneEntry title_scene() { return SceneEntry{"title", build_title_scene}; }

}  // namespace fps::app
