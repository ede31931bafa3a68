/*
 * Records how each gameplay run goes and turns the records into JSON. on_started appends a record
 * to the process-wide list and keeps its index; update then refreshes that record every frame,
 * reading the counters and polling the managers' end panels for the outcome. levels_section
 * converts the list it is given, keeping its order.
 */
#include "app/scenes/level_run.h"

#include "game/saved_keys.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/time.h"

namespace fps::app {
namespace {

bool shown(const Ref<SceneObject>& panel) { return panel && panel->active_self(); }

}  // namespace

void LevelRunRecorder::on_started() {
  LevelRunRecord record;
  record.manager = manager_name(mode);
  if (mode == PlayMode::Menu) {
    record.level = GameManager::LevelIndex.get();
  } else if (my_game) {
    record.level = my_game->crlvl;
  }
  record.cash = settings().get_int(kTotalCashKey, 0);
  record.started = real_time();
  std::vector<LevelRunRecord>& runs = level_runs.get();
  // Taken before the push, so it is the new record's position: with two runs listed, index_
  // becomes 2. An index stays valid when the vector grows and moves its records; a pointer would
  // not.
  index_ = static_cast<int>(runs.size());
  runs.push_back(record);
  update();
}

void LevelRunRecorder::on_frame() { update(); }

void LevelRunRecorder::update() {
  std::vector<LevelRunRecord>& runs = level_runs.get();
  // Before on_started index_ is -1, so nothing is written.
  if (index_ < 0 || index_ >= static_cast<int>(runs.size())) return;
  LevelRunRecord& record = runs[static_cast<std::size_t>(index_)];
  // A null reference leaves the record's last value in place.
  if (MyGameManager* counter = my_game.get()) record.kills = counter->KilledEnemies;
  if (FpsWeapon* gun = weapon.get()) record.shots_fired = gun->shots_fired;
  if (FpsPlayer* body = player.get()) record.hits_taken = body->hits_taken;
  if (const LevelGoals* level_goals = goals.get()) {
    if (const LevelInfo* info = level_goals->level()) record.objective = info->objective;
  }
  // The first outcome is final: from then on duration and cash stand still, while the counters
  // above keep following the scene.
  if (record.outcome != "none") return;
  record.duration = real_time() - record.started;
  // Either manager's end panels: in the menu mode the player's death still ends the run
  // through MyGameManager's failed panel.
  GameManager* menu = game.get();
  MyGameManager* kills = my_game.get();
  const bool won = (menu && shown(menu->levevcompletee)) || (kills && shown(kills->Completeedpnl));
  const bool failed = (menu && shown(menu->levelfaile)) || (kills && shown(kills->Failedpnl));
  if (!won && !failed) return;
  // A win takes precedence when both kinds of panel show in the same frame.
  record.outcome = won ? "won" : "failed";
  record.cash = settings().get_int(kTotalCashKey, 0);
  log("level run: " + record.manager + " level " + std::to_string(record.level) + " " + record.outcome + ", " +
      std::to_string(record.kills) + " kills");
}

nlohmann::json levels_section(const std::vector<LevelRunRecord>& runs) {
  nlohmann::json list = nlohmann::json::array();
  for (const LevelRunRecord& run : runs) {
    // The mode is derived from the stored manager name; any name but the kill-count manager's
    // gives "levels".
    const bool kill_count = run.manager == manager_name(PlayMode::KillCount);
    list.push_back({{"manager", run.manager},
                    {"mode", mode_name(kill_count ? PlayMode::KillCount : PlayMode::Menu)},
                    {"started", run.started},
                    {"duration", run.duration},
                    {"level", run.level},
                    {"objective", run.objective},
                    {"outcome", run.outcome},
                    {"kills", run.kills},
                    {"shots_fired", run.shots_fired},
                    {"hits_taken", run.hits_taken},
                    {"cash", run.cash}});
  }
  return list;
}

}  // namespace fps::app
