#include "combat/enemy_health.h"

#include "combat/animator_lookup.h"
#include "combat/level_managers.h"
#include "combat/scene_names.h"
#include "platform/log.h"

namespace fps {

void EnemyHealth::on_started() {
  if (deadEnemty) {
    deadEnemty1 = instantiate(deadEnemty, transform().position(), transform().rotation());
    deadEnemty1->set_active(false);
  }
  anim = find_animator(object(), anim);
}

void EnemyHealth::on_frame() {
  MyGameManager* manager = my_game_manager();
  if (manager && manager->OverGame && anim) anim->play(kCombatIdleState);
}

void EnemyHealth::DecreaseHealth() {
  // Two impacts in one frame can both reach an enemy that dies on the first: it is
  // destroyed only at the end of the frame, and must be counted once.
  if (killed_) return;
  Health -= kDamagePerHit;
  if (Health > 0) return;
  killed_ = true;
  if (MyGameManager* manager = my_game_manager()) {
    ++manager->KilledEnemies;
    if (manager->KilledEnemies >= manager->Total) manager->Compl();
  } else {
    log("EnemyHealth: no level manager counts the kill of " + object().name);
  }
  if (deadEnemty1) {
    deadEnemty1->transform.set_position(transform().position());
    deadEnemty1->set_active(true);
  }
  destroy(object().ref());
}

}  // namespace fps
