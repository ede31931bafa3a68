// The menu scene (build index 0): the boot objects of the app, the main menu with its pages
// (level selection, quit dialog, settings with the sound toggle, modes: missions, the
// kill-count levels and the arcade; the mission carousel) and the loading screen shown while
// the gameplay scene is on its way.

#include <string>
#include <vector>

#include "app/scenes/boot_objects.h"
#include "app/scenes/native_builders.h"
#include "app/scenes/play_mode.h"
#include "app/scenes/promo_builders.h"
#include "app/scenes/rewarded_video_button.h"
#include "app/scenes/scenes.h"
#include "app/scenes/sound_set.h"
#include "app/scenes/ui_builder.h"
#include "game/levelselection_prefab.h"
#include "game/loading_arc.h"
#include "game/loading_text.h"
#include "game/main_menu.h"
#include "game/mainplay_prefab.h"
#include "game/saved_keys.h"
#include "game/tweens.h"
#include "platform/scenes.h"
#include "platform/settings.h"

namespace fps::app {
namespace {

constexpr int kLevelCount = 18;
constexpr int kMissionCount = 15;  // missions 1..15; the carousel adds a copy at each end
const Vec2 kScreen{kReferenceWidth, kReferenceHeight};
const Vec2 kMenuButton{320, 70};
// The main page's column stands right of the middle, between the AdMob medium rectangle's
// corner (bottom left, when it takes the native ad's place) and the native ad panel.
const Vec2 kMainButton{220, 54};
constexpr float kMainColumn = 110;
const Color kPageColor{0.08f, 0.1f, 0.16f, 0.95f};

// A padlock on a level button, shown while the button is blocked: the menu makes buttons
// interactable from the saved progress, the lock follows whatever it decided.
class LockBadge : public Component {
 public:
  Ref<Button> button;
  Ref<SceneObject> lock;

 protected:
  void on_frame() override {
    if (!button || !lock) return;
    const bool locked = !button->interactable;
    if (lock->active_self() != locked) lock->set_active(locked);
  }
};

void add_lock_badge(const Ref<Button>& button) {
  auto lock = create_object(button->object().name + "Lock", button->object().ref());
  lock->transform.local_position = Vec3{52, 24, 0};
  lock->add_component<RectTransform>()->size = Vec2{34, 34};
  lock->add_component<Image>()->color = Color{0.95f, 0.8f, 0.35f, 0.95f};
  auto badge = button->object().add_component<LockBadge>();
  badge->button = button;
  badge->lock = lock;
}

// The aim-assist setting: one button whose label says the state in force; a tap switches it.
void add_aim_assist_toggle(const Ref<SceneObject>& page, Vec2 at) {
  auto label_of = [] {
    return std::string("Aim assist: ") + (settings().get_int(kAimAssistKey, 1) != 0 ? "on" : "off");
  };
  auto button = make_button(page, "AimAssist", at, kMenuButton, label_of(), {});
  Ref<Button> toggle = button;
  button->add_listener([toggle, label_of] {
    click_sound();
    settings().set_int(kAimAssistKey, settings().get_int(kAimAssistKey, 1) != 0 ? 0 : 1);
    if (toggle && toggle->label) toggle->label->text = label_of();
  });
}

// A menu button that clicks and then sends `command` to the menu.
Ref<Button> command_button(const Ref<SceneObject>& parent, const Ref<MainMenuuu>& menu, const std::string& command,
                           Vec2 position, Vec2 size, const std::string& label) {
  return make_button(parent, command, position, size, label, [menu, command] {
    click_sound();
    if (menu) menu->MenuFunction(command);
  });
}

// A button wired in the scene to show one page and hide another (no menu command does it).
Ref<Button> page_button(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                        const std::string& label, Ref<SceneObject> show, Ref<SceneObject> hide_page) {
  return make_button(parent, name, position, size, label, [show, hide_page] {
    click_sound();
    if (hide_page) hide_page->set_active(false);
    if (show) show->set_active(true);
  });
}

void slide_in(const Ref<SceneObject>& page, Tweenbuttons from, float seconds = 0.6f) {
  auto tween = page->add_component<tweens>();
  tween->buttonTween = from;
  tween->complete_animtime = seconds;
}

Ref<SceneObject> make_loading_screen(const Ref<SceneObject>& canvas) {
  auto loading = make_panel(canvas, "LoadingScreen", {0, 0}, kScreen, Color{0, 0, 0, 0.92f});
  auto spinner = make_widget(loading, "LoadingSpinner", {140, 60}, {160, 160});
  auto arc = spinner->add_component<Image>();
  arc->fill_method = Image::FillMethod::Radial360;
  arc->set_fill_amount(0);
  spinner->add_component<Loading>();

  // Right of the corner where the medium rectangle shows in the native ad's place.
  auto bar = make_widget(loading, "LoadingBar", {300, -160}, {560, 30});
  auto fill = bar->add_component<Image>();
  fill->fill_method = Image::FillMethod::Horizontal;
  fill->set_fill_amount(0);
  auto progress = bar->add_component<loadingtext>();
  progress->speed = 0.2f;  // full in 5 s, the wait before the gameplay scene loads
  progress->text = make_text(loading, "LoadingPercent", {300, -110}, {300, 50}, "0%");
  progress->textNormal = make_text(loading, "LoadingStatus", {300, -232}, {560, 45}, "Loading", 32);
  make_native_panel(loading, "LoadingNativePanel", NAd_Placement::Loading, {440, 100});
  loading->set_active(false);
  return loading;
}

void build_menu_scene() {
  // Boot objects first: the configuration object exists before anything reads it.
  const bool first_menu_of_process = Mainplayprefab::onetime.get();
  make_mainplay_prefab();
  make_sound_handler();
  create_object("MenuMusic")->add_component<MenuMusic>();  // starts after the handler registers

  auto manager = create_object("MenuManager");
  auto menu = manager->add_component<MainMenuuu>();
  auto canvas = make_canvas("MenuCanvas");

  // --- main page
  auto main_page = make_panel(canvas, "MainCanvas", {0, 0}, kScreen, kPageColor);
  // Below the top banner, above the medium rectangle's corner and the native ad panel.
  auto title = make_text(main_page, "GameTitle", {0, 217}, {560, 66}, "FPS Shooter", 56);
  auto title_tween = title->object().add_component<tweens>();
  title_tween->buttonTween = Tweenbuttons::bringToTop;
  title_tween->startpos_anim = 300;
  // Rows of 54 with 10 between, the lowest clear of the bottom edge's band, so the whole
  // column keeps to the centre on every screen.
  command_button(main_page, menu, "Play", {kMainColumn, 113}, kMainButton, "Play");
  command_button(main_page, menu, "Settings", {kMainColumn, 49}, kMainButton, "Settings");
  command_button(main_page, menu, "Quit", {kMainColumn, -79}, kMainButton, "Quit");
  command_button(main_page, menu, "More us", {kMainColumn, -143}, kMainButton, "More games");
  command_button(main_page, menu, "Rate us", {kMainColumn, -207}, kMainButton, "Rate us");
  add_rewarded_video_button(main_page);
  make_native_panel(main_page, "MainNativePanel", NAd_Placement::NativeMain, {440, 0});
  // Top left, beside the top banner, with its next-app preview on its left.
  make_ad_icon(main_page, "MenuAdIcon", {-460, 209});

  // --- level selection
  auto levels = make_panel(canvas, "LevelPanel", {0, 0}, kScreen, kPageColor);
  make_text(levels, "LevelTitle", {0, 227}, {800, 56}, "Select a level", 44);  // below the top banner
  for (int level = 1; level <= kLevelCount; ++level) {
    const int column = (level - 1) % 6;
    const int row = (level - 1) / 6;
    const Vec2 at{-500.0f + 200.0f * static_cast<float>(column), 110.0f - 125.0f * static_cast<float>(row)};
    auto button =
        make_button(levels, "Level" + std::to_string(level), at, {160, 100}, std::to_string(level), [menu, level] {
          click_sound();
          play_mode = PlayMode::Menu;  // GameManager plays the chosen level
          if (menu) menu->SelectLevel(level);
        });
    add_lock_badge(button);
    menu->LevelBtns.push_back(button->object().ref());
  }
  command_button(levels, menu, "Back", {0, -270}, {260, 64}, "Back");
  make_ad_icon(levels, "LevelAdIcon", {540, -250});
  slide_in(levels, Tweenbuttons::slideToRightSide);
  // The level-selection boot object rides on the level page of the first menu of the
  // process only: later menus get their banner and level-selection moment from
  // Mainplayprefab's later start, so no entry into the menu has the moment twice.
  if (first_menu_of_process) levels->add_component<Levelselectionprefab>();
  levels->set_active(false);

  // --- quit dialog
  // Right of the corner where the medium rectangle shows in the exit ad's place; the native
  // panel, on a layer over the screen that shows with the dialog, stands in that corner.
  auto quit = make_panel(canvas, "QuitDialog", {300, 0}, {640, 340}, Color{0.2f, 0.05f, 0.05f, 0.95f});
  make_text(quit, "QuitQuestion", {0, 80}, {580, 60}, "Do you really want to quit?", 30);
  command_button(quit, menu, "Yes", {-140, -70}, {220, 70}, "Yes");
  command_button(quit, menu, "NO", {140, -70}, {220, 70}, "No");
  make_native_panel(make_screen_layer(quit, "QuitDialogAds"), "ExitNativePanel", NAd_Placement::Exit, {-430, -110});
  slide_in(quit, Tweenbuttons::bringToDown);
  quit->set_active(false);

  // --- settings with the sound toggle (one of the two buttons shows at a time)
  auto settings_page = make_panel(canvas, "SettingsPanel", {0, 0}, kScreen, kPageColor);
  make_text(settings_page, "SettingsTitle", {0, 220}, {800, 70}, "Settings", 44);  // below the top banner
  make_text(settings_page, "SoundLabel", {0, 130}, {400, 50}, "Sound");
  auto sound_on = command_button(settings_page, menu, "Onn", {0, 60}, kMenuButton, "Sound: on");
  auto sound_off = command_button(settings_page, menu, "Off", {0, 60}, kMenuButton, "Sound: off");
  add_aim_assist_toggle(settings_page, {0, -60});
  page_button(settings_page, "CloseSettings", {0, -200}, {260, 64}, "Back", main_page, settings_page);
  make_native_banner(settings_page, "SettingsNativeBanner", {0, -300});
  slide_in(settings_page, Tweenbuttons::bringToTop);
  sound_off->object().set_active(false);
  settings_page->set_active(false);

  // --- modes and the mission carousel
  auto modes = make_panel(canvas, "ModePanel", {0, 0}, kScreen, kPageColor);
  make_text(modes, "ModeTitle", {0, 220}, {800, 70}, "Choose a mode", 44);  // below the top banner
  command_button(modes, menu, "mode1", {0, 120}, kMenuButton, "Missions");
  // The kill-count mode: MyGameManager plays its level "CurLevelNo" after the same loading
  // wait as a chosen level.
  make_button(modes, "KillCount", {0, 30}, kMenuButton, "Kill count", [menu, modes] {
    click_sound();
    play_mode = PlayMode::KillCount;
    if (!menu) return;
    if (menu->loading) menu->loading->set_active(true);
    modes->set_active(false);
    menu->invoke(
        [menu] {
          if (menu) menu->delayFunction();
        },
        MainMenuuu::kLevelLoadDelay);
  });
  make_button(modes, "Arcade", {0, -60}, kMenuButton, "Arcade", [] {
    click_sound();
    load_scene("arcade");
  });
  page_button(modes, "CloseModes", {0, -200}, {260, 64}, "Back", main_page, modes);
  slide_in(modes, Tweenbuttons::slideToLeftSide);
  modes->set_active(false);
  page_button(main_page, "Modes", {kMainColumn, -15}, kMainButton, "Modes", modes, main_page);

  auto missions = make_panel(canvas, "MissionPanel", {0, 0}, kScreen, kPageColor);
  make_text(missions, "MissionTitle", {0, 220}, {800, 70}, "Missions", 44);  // below the top banner
  // Entry 0 repeats mission 15 and the last entry repeats mission 1: the carousel shows
  // those ends on its way round without hiding them again. So they are built first, under
  // the real entries, which cover them whenever one is shown: a copy left showing after a
  // wrap never hides the mission that follows.
  const int last_entry = kMissionCount + 1;
  std::vector<int> build_order{0, last_entry};
  for (int entry = 1; entry <= kMissionCount; ++entry) build_order.push_back(entry);
  menu->mission.assign(static_cast<std::size_t>(last_entry + 1), Ref<SceneObject>());
  for (int entry : build_order) {
    const int shown = entry == 0 ? kMissionCount : (entry == last_entry ? 1 : entry);
    auto card =
        make_panel(missions, "Mission" + std::to_string(entry), {0, 0}, {700, 340}, Color{0.15f, 0.2f, 0.3f, 1});
    make_text(card, "MissionName" + std::to_string(entry), {0, 0}, {600, 80}, "Mission " + std::to_string(shown), 40);
    if (entry != menu->i) card->set_active(false);
    menu->mission[static_cast<std::size_t>(entry)] = card;
  }
  make_button(missions, "changerminus", {-520, 20}, {120, 120}, "<", [menu] {
    click_sound();
    if (menu) menu->changerminus();
  });
  make_button(missions, "changerplus", {520, 20}, {120, 120}, ">", [menu] {
    click_sound();
    if (menu) menu->changerplus();
  });
  command_button(missions, menu, "Back1", {0, -280}, {260, 64}, "Menu");
  slide_in(missions, Tweenbuttons::slideToRightSide);
  missions->set_active(false);

  auto loading = make_loading_screen(canvas);

  menu->MainCanvas = main_page;
  menu->levelpanel = levels;
  menu->quitepanel = quit;
  menu->settingpanel = settings_page;
  menu->SoundOnnBtn = sound_on->object().ref();
  menu->SoundOffBtn = sound_off->object().ref();
  menu->loading = loading;
  menu->modepanel = modes;
  menu->missionss = missions;
}

}  // namespace

SceneEntry menu_scene() { return SceneEntry{"menu", build_menu_scene}; }

}  // namespace fps::app
