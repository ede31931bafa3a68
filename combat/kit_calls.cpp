#include "combat/kit_calls.h"

#include "combat/enemy_health.h"
#include "combat/level_managers.h"
#include "platform/fpskit.h"

namespace fps {

void connect_kit_calls() {
  FpsKitCalls& calls = FpsKit::calls;
  calls.player_died = [] {
    if (MyGameManager* manager = my_game_manager()) manager->LevelFailed();
  };
  // An "Enemy1" collider without EnemyHealth takes the hit effect and nothing else.
  calls.enemy_hit = [](SceneObject& enemy) {
    if (Ref<EnemyHealth> health = enemy.get_component<EnemyHealth>()) health->DecreaseHealth();
  };
}

}  // namespace fps
