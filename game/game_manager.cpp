#include "game/game_manager.h"

#include <algorithm>
#include <climits>

#include "game/ad_calls.h"
#include "game/level_entry.h"
#include "game/saved_keys.h"
#include "game/scene_switches.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "platform/time.h"

namespace fps {

void GameManager::on_created() {
  if (!Instance.get()) Instance = self<GameManager>();
}

void GameManager::on_started() {
  LevelIndex = settings().get_int(kLevelIndexKey, 0);
  // The player and the level root come from the same entry, so both arrays must hold it.
  std::optional<std::size_t> entry = level_entry(
      "LevelIndex", LevelIndex, std::min(Levels.size(), currentpositions.size()), "Levels and currentpositions");
  if (!entry) return;
  const Ref<SceneObject>& start = currentpositions[*entry];
  if (Player && start) {
    Player->transform.set_position(start->transform.position());
    Player->transform.local_rotation = start->transform.rotation();
  }
  set_shown(Levels[*entry], true);
}

void GameManager::menugame(const std::string& btn) {
  // Each text is its own test, in this order; a load requested here happens after the frame,
  // so the steps after it still run.
  if (btn == "Menu") {
    load_scene(0);
    set_time_scale(1);
    set_audio_paused(false);
    with_adscaller([](AdPlacements& ads) { ads.on_pause_AD(); });
  }
  if (btn == "Next") {
    set_time_scale(1);
    set_audio_paused(false);
    load_scene(1);
  }
  if (btn == "Pause") {
    set_time_scale(0);
    set_shown(pausepanel, true);
    set_shown(touchcontrols, false);
    set_audio_paused(true);
    with_adscaller([](AdPlacements& ads) { ads.on_pause_AD(); });
  }
  if (btn == "Restart") {
    load_scene(active_scene_name());
    set_time_scale(1);
    set_audio_paused(false);
    set_shown(touchcontrols, true);
  }
  if (btn == "Resume") {
    set_time_scale(1);
    set_shown(pausepanel, false);
    set_shown(touchcontrols, true);
    set_audio_paused(false);
  }
}

void GameManager::levelcomplete() {
  if (completed_) return;
  completed_ = true;
  set_shown(levevcompletee, true);
  set_shown(touchcontrols, false);
  set_time_scale(0);
  SettingsStore& store = settings();
  if (!CompleteFlag) {
    int cash = store.get_int(kTotalCashKey, 0);
    // Saturates instead of wrapping round to a negative balance.
    store.set_int(kTotalCashKey, cash > INT_MAX - kLevelReward ? INT_MAX : cash + kLevelReward);
    CompleteFlag = true;
  }
  int level = store.get_int(kLevelIndexKey, 0);
  int max_played = store.get_int(kMaxPlayedKey, 0);
  if (level == max_played && level < kLastUnlockableLevel) {
    store.set_int(kMaxPlayedKey, max_played + 1);
  }
}

void GameManager::levelfail() {
  set_shown(levelfaile, true);
  set_shown(touchcontrols, false);
  set_time_scale(0);
  set_audio_paused(true);
  with_adscaller([](AdPlacements& ads) { ads.on_fail_sucess_commercial_AD(); });
}

Routine GameManager::setobjective(std::string str) {
  if (objtext) objtext->text.clear();
  set_time_scale(0);
  for (char c : str) {
    if (objtext) objtext->text += c;
    co_await wait_real_seconds(kTypingInterval);
  }
  // Time stays frozen until the player closes the panel with Okkobj().
}

void GameManager::Okkobj() {
  set_time_scale(1);
  set_shown(ObjMenu, false);
}

Routine GameManager::levelcomp() {
  set_shown(victorylevelcomp, true);
  co_await wait_seconds(kVictoryBannerTime);
}

void GameManager::newscene() { load_scene("msgscene"); }

}  // namespace fps
