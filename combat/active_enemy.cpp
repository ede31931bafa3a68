#include "combat/active_enemy.h"

#include "combat/scene_names.h"

namespace fps {

void ActiveEnemy::on_trigger_enter(SceneObject& other) {
  if (other.tag != kPlayerTag || !Enemy) return;
  Enemy->set_active(true);
  destroy(object().ref());  // wakes its enemy once
}

}  // namespace fps
