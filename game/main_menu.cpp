#include "game/main_menu.h"

#include <algorithm>

#include "game/ad_calls.h"
#include "game/saved_keys.h"
#include "game/scene_switches.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace fps {
namespace {

// Going backwards past the first entry lands here (the list's last real entry; the entry
// after it repeats entry 1 so the forward wrap shows no jump).
constexpr int kCarouselLastEntry = 15;

void open_store_page(const std::string& link) { device().open_url(link); }

}  // namespace

void MainMenuuu::on_created() {
  SettingsStore& store = settings();
  if (!store.has_key(kFirstRunKey)) {
    // First run on this device (or the store was cleared elsewhere): start from nothing.
    store.delete_all();
    store.set_int(kFirstRunKey, 1);
  }
}

void MainMenuuu::on_started() {
  set_time_scale(1);
  int max_played = settings().get_int(kMaxPlayedKey, 0);
  if (max_played < 1) {
    // 0 is the fresh store. A negative count cannot come from this game; it is repaired the
    // same way so that level 1 is always playable.
    if (max_played < 0) log("MaxPlayed " + std::to_string(max_played) + " is below 1; stored as 1");
    settings().set_int(kMaxPlayedKey, 1);
  }
  UpdatGui();
  // The sound toggle is not saved, but the audio pause it set outlives the scene: a rebuilt
  // menu shows the button of the state in force, not the scene's default.
  const bool paused = audio_paused();
  set_shown(SoundOnnBtn, !paused);
  set_shown(SoundOffBtn, paused);
}

void MainMenuuu::UpdatGui() {
  for (const auto& level_button : LevelBtns) {
    if (!level_button) continue;
    if (auto button = level_button->get_component<Button>()) button->interactable = false;
  }
  // Levels 1 .. MaxPlayed are playable; a count past the last button enables them all.
  int max_played = settings().get_int(kMaxPlayedKey, 0);
  int unlocked = std::clamp(max_played, 0, static_cast<int>(LevelBtns.size()));
  for (int k = 0; k < unlocked; ++k) {
    const Ref<SceneObject>& level_button = LevelBtns[static_cast<std::size_t>(k)];
    if (!level_button) continue;
    if (auto button = level_button->get_component<Button>()) button->interactable = true;
  }
}

void MainMenuuu::MenuFunction(const std::string& btn_name) {
  if (btn_name == "Play") {
    set_shown(MainCanvas, false);
    set_shown(levelpanel, true);
  } else if (btn_name == "Quit") {
    set_shown(quitepanel, true);
    set_shown(MainCanvas, false);
    with_adscaller([](AdPlacements& ads) { ads.on_exit_AD(); });
  } else if (btn_name == "Yes") {
    device().quit();
  } else if (btn_name == "NO") {
    set_shown(MainCanvas, true);
    set_shown(quitepanel, false);
  } else if (btn_name == "mode1") {
    set_shown(missionss, true);
    set_shown(modepanel, false);
  } else if (btn_name == "Settings") {
    set_shown(MainCanvas, false);
    set_shown(settingpanel, true);
  } else if (btn_name == "Off") {
    set_audio_paused(false);
    set_shown(SoundOnnBtn, true);
    set_shown(SoundOffBtn, false);
  } else if (btn_name == "Onn") {
    set_audio_paused(true);
    set_shown(SoundOnnBtn, false);
    set_shown(SoundOffBtn, true);
  } else if (btn_name == "Back") {
    Quite();
  } else if (btn_name == "Quite") {
    set_shown(quitepanel, true);
    set_shown(MainCanvas, false);
  } else if (btn_name == "Back1") {
    load_scene(0);
  } else if (btn_name == "More us") {
    open_store_page(more_us_link);
  } else if (btn_name == "Rate us") {
    open_store_page(rate_us_link.empty() ? "market://details?id=" + device().app_identifier() : rate_us_link);
  }
}

void MainMenuuu::SelectLevel(int LevelIndex) {
  settings().set_int(kLevelIndexKey, LevelIndex);
  set_shown(loading, true);
  set_shown(levelpanel, false);
  log(std::to_string(LevelIndex));
  with_adscaller([](AdPlacements& ads) { ads.on_levelselection(); });
  invoke([this] { delayFunction(); }, kLevelLoadDelay);
}

void MainMenuuu::delayFunction() { load_scene("gameplay"); }

void MainMenuuu::Quite() {
  set_shown(levelpanel, false);
  set_shown(MainCanvas, true);
}

void MainMenuuu::show_mission(int index, bool shown) {
  if (index < 0 || index >= static_cast<int>(mission.size())) return;  // no such entry
  set_shown(mission[static_cast<std::size_t>(index)], shown);
}

bool MainMenuuu::hide_current_mission() {
  if (mission.empty()) {
    log("Mission carousel has no entries");
    return false;
  }
  i = std::clamp(i, 0, static_cast<int>(mission.size()) - 1);
  show_mission(i, false);
  return true;
}

void MainMenuuu::changerplus() {
  if (!hide_current_mission()) return;
  const int last = static_cast<int>(mission.size()) - 1;
  ++i;
  show_mission(i, true);
  // ">=" rather than "==": with a list shorter than the start index the walk still wraps.
  if (i >= last) {
    i = 1;
    show_mission(i, true);
  }
}

void MainMenuuu::changerminus() {
  if (!hide_current_mission()) return;
  const int last = static_cast<int>(mission.size()) - 1;
  --i;
  show_mission(i, true);
  if (i <= 0) {
    i = 1;
    show_mission(i, false);
    // A shorter list wraps to its own last real entry (the one before the closing copy of 1).
    i = std::min(kCarouselLastEntry, std::max(1, last - 1));
    show_mission(i, true);
  }
}

}  // namespace fps
