/*
 * Turns title button presses into scene loads, store pages and the exit dialog. Play() reaches
 * playnextscene() at once or after a delay, depending on the process-wide firstcheck. Exit() and
 * ButtonNo() mirror each other, so the dialog and the title buttons replace one another.
 */
#include "game/title_menu.h"

#include "game/ad_calls.h"
#include "game/scene_switches.h"
#include "platform/device.h"
#include "platform/scenes.h"

namespace fps {

void MainMenusssss::click() {
  // One-shot, so quick presses overlap instead of cutting each other off.
  if (auto source = get_component<AudioSource>()) source->play_one_shot(buttonSound);
}

void MainMenusssss::show_title_buttons(bool shown) {
  set_shown(btplay, shown);
  set_shown(btmoreapps, shown);
  set_shown(btrateus, shown);
  set_shown(btexit, shown);
}

void MainMenusssss::Play() {
  click();
  if (firstcheck) {
    playnextscene();
    return;
  }
  // Set before the wait and kept for the process, so coming back to this menu skips the delay.
  firstcheck = true;
  set_shown(loading, true);
  invoke([this] { playnextscene(); }, kFirstPlayDelay);
}

// Relative to the active scene: build index 2 loads 3, so the build order matters.
void MainMenusssss::playnextscene() { load_scene(active_scene_build_index() + 1); }

void MainMenusssss::MoreApps() {
  click();
  with_configuration([](ReaderXMLController& store) { store.moreapps_Link(); });
}

void MainMenusssss::RateUs() {
  click();
  with_configuration([](ReaderXMLController& store) { store.rateus_Link(); });
}

void MainMenusssss::Exit() {
  with_adscaller([](AdPlacements& ads) { ads.on_exit_AD(); });
  click();
  set_shown(dialogexit, true);
  show_title_buttons(false);
}

void MainMenusssss::ButtonYes() {
  click();
  device().quit();
}

void MainMenusssss::ButtonNo() {
  click();
  set_shown(dialogexit, false);
  show_title_buttons(true);
}

void MainMenusssss::showbutton() { show_title_buttons(true); }

}  // namespace fps
