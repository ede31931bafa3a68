/*
 * Runs one level from start to finish around a level number held in settings. Starting reads that
 * number, takes the kill total for it, then places the player and shows the level's root. Winning
 * or losing marks the level over, freezes time and swaps the play panel for a result panel. The
 * buttons set the time scale and either swap panels or load a scene, so progress passes to the
 * next manager through the settings store alone.
 */
#include "game/my_game_manager.h"

#include <algorithm>

#include "game/level_entry.h"
#include "game/saved_keys.h"
#include "game/scene_switches.h"
#include "game/sound_handler.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "platform/time.h"

namespace fps {
namespace {

// Runs `call(handler)` when the app-wide sound handler exists.
template <class F>
void with_sound(F&& call) {
  Ref<SoundHandler> handler = SoundHandler::SoundInstance.get();
  if (SoundHandler* target = handler.get()) call(*target);
}

}  // namespace

void MyGameManager::on_started() {
  with_sound([](SoundHandler& sound) { sound.GamePlayMain(); });
  // A manager already registered and still alive keeps the slot; this one then runs its level
  // without being reachable through instance.
  if (!instance.get()) instance = self<MyGameManager>();
  crlvl = settings().get_int(kCurLevelNoKey, 0);
  if (crlvl < 0) {
    // No rule of this game stores a negative level; left alone it would select no level and
    // no kill total for good, so it is repaired as "MaxPlayed" is in the menu.
    log("CurLevelNo " + std::to_string(crlvl) + " is below 0; stored as 0");
    crlvl = 0;
    settings().set_int(kCurLevelNoKey, 0);
  }
  std::optional<std::size_t> total = level_entry("CurLevelNo", crlvl, TotalEnemies.size(), "TotalEnemies");
  Total = total ? TotalEnemies[*total] : 0;
  StartingLeve();
}

void MyGameManager::StartingLeve() {
  // One index serves both lists, so the shorter one sets the limit: with 10 Positions and 8
  // Levels, level 8 gets no entry and nothing is placed or shown.
  std::optional<std::size_t> entry =
      level_entry("CurLevelNo", crlvl, std::min(Positions.size(), Levels.size()), "Positions and Levels");
  if (!entry) return;
  const Ref<SceneObject>& start = Positions[*entry];
  if (Player && start) {
    Player->transform.set_position(start->transform.position());
    Player->transform.set_rotation(start->transform.rotation());
  }
  set_shown(Levels[*entry], true);
}

void MyGameManager::Compl() {
  invoke([this] { LevelCompleted(); }, kCompletionDelay);
}

void MyGameManager::LevelCompleted() {
  with_sound([](SoundHandler& sound) { sound.WinSoundplay(); });
  set_time_scale(0);
  SettingsStore& store = settings();
  int reached = store.get_int(kLevelNoKey, 0);
  // Replaying an earlier level leaves the record alone: with 3 reached, winning level 1 stores
  // nothing, winning level 3 stores 4, and winning level 9 stores 9.
  if (crlvl >= reached) {
    store.set_int(kLevelNoKey, crlvl >= kLastCurLevel ? kLastCurLevel : reached + 1);
  }
  OverGame = true;
  set_shown(PlayPanal, false);
  set_shown(Completeedpnl, true);
}

void MyGameManager::LevelFailed() {
  with_sound([](SoundHandler& sound) { sound.FailPlay(); });
  OverGame = true;
  set_shown(PlayPanal, false);
  set_shown(Failedpnl, true);
  set_shown(FPSCanvus, false);
  set_time_scale(0);
}

void MyGameManager::Fali() { LevelFailed(); }

void MyGameManager::Pausebtn() {
  with_sound([](SoundHandler& sound) { sound.ButtonSound(); });
  set_time_scale(0);
  set_shown(PausePanal, true);
  set_shown(PlayPanal, false);
}

void MyGameManager::resumebtn() {
  with_sound([](SoundHandler& sound) { sound.ButtonSound(); });
  set_time_scale(1);
  set_shown(PausePanal, false);
  set_shown(PlayPanal, true);
}

void MyGameManager::Restartbtn() {
  with_sound([](SoundHandler& sound) { sound.ButtonSound(); });
  // The pause and result panels left time frozen, and on_started() does not set the scale, so it
  // is restored before loading.
  set_time_scale(1);
  load_scene(1);
}

void MyGameManager::MainMenubtn() {
  with_sound([](SoundHandler& sound) { sound.ButtonSound(); });
  set_time_scale(1);
  load_scene(0);
}

void MyGameManager::Nextbtn() {
  with_sound([](SoundHandler& sound) { sound.ButtonSound(); });
  set_time_scale(1);
  // Stored before the load because on_started() reads it back: 8 becomes 9, while 9 stays 9 and
  // replays the last level.
  settings().set_int(kCurLevelNoKey, crlvl > kLastCurLevel - 1 ? kLastCurLevel : crlvl + 1);
  load_scene(1);
}

}  // namespace fps
