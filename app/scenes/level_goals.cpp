#include "app/scenes/level_goals.h"

namespace fps::app {
namespace {

bool shown(const Ref<SceneObject>& object) { return object && object->active_self(); }

}  // namespace

const LevelInfo* shown_level(const std::vector<Ref<SceneObject>>& levels) {
  for (const Ref<SceneObject>& root : levels) {
    if (!shown(root)) continue;
    if (Ref<LevelInfo> info = root->get_component<LevelInfo>()) return info.get();
  }
  return nullptr;
}

const LevelInfo* LevelGoals::level() const {
  if (const GameManager* menu = game.get()) {
    if (const LevelInfo* info = shown_level(menu->Levels)) return info;
  }
  if (const MyGameManager* kills = my_game.get()) return shown_level(kills->Levels);
  return nullptr;
}

void LevelGoals::on_started() { start_routine(start_objective()); }

Routine LevelGoals::start_objective() {
  // One frame on: the shown level's own components start in the next frame, and a civilian
  // starting sets the time scale to 1, which would let the level run under its objective.
  co_await next_frame();
  const LevelInfo* info = level();
  GameManager* menu = game.get();
  if (info == nullptr || info->objective.empty() || menu == nullptr) co_return;
  if (menu->ObjMenu) menu->ObjMenu->set_active(true);
  menu->start_routine(menu->setobjective(info->objective));
}

void LevelGoals::on_frame() {
  if (banner_started_) return;
  GameManager* menu = game.get();
  const MyGameManager* kills = my_game.get();
  const bool won = (menu && shown(menu->levevcompletee)) || (kills && shown(kills->Completeedpnl));
  if (!won || menu == nullptr) return;
  banner_started_ = true;
  menu->start_routine(menu->levelcomp());
}

}  // namespace fps::app
