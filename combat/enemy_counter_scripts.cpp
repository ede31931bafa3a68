#include "combat/enemy_counter_scripts.h"

#include "combat/level_managers.h"

namespace fps {

void EnemyCounterScripts::on_started() { iscomp = false; }

void EnemyCounterScripts::on_frame() {
  // An enemy destroyed this frame still counts until the frame ends.
  AliveEnemies = object().child_count();
  if (AliveEnemies != 0) return;
  if (GameManager* manager = game_manager()) manager->levelcomplete();
  iscomp = true;
}

}  // namespace fps
