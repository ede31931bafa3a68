/*
 * Writes one animator flag per frame from the player's distance, and nothing once the level is
 * over or when the manager, player or animator is absent.
 */
#include "combat/idle_shooter_ai.h"

#include "combat/animator_lookup.h"
#include "combat/level_managers.h"
#include "combat/scene_names.h"

namespace fps {

void IdleShooterAI::on_started() { anim = find_animator(object(), anim); }

void IdleShooterAI::on_frame() {
  MyGameManager* manager = my_game_manager();
  if (!manager || manager->OverGame || !Player || !anim) return;
  // Exactly at ERange counts as outside.
  if (distance(transform().position(), Player->transform.position()) < ERange) {
    anim->set_bool(kInShootRange, true);
  } else {
    anim->set_bool(kInRange, false);  // "InShootRange" stays as it is
  }
}

}  // namespace fps
