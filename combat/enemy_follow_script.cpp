/*
 * Chases or shoots by the player's distance each frame, using the agent's enabled flag as the
 * memory of which it was doing.
 */
#include "combat/enemy_follow_script.h"

#include "combat/animator_lookup.h"
#include "combat/level_managers.h"
#include "combat/scene_names.h"
#include "platform/log.h"

namespace fps {

void EnemyFollowScript::on_started() {
  anim = find_animator(object(), anim);
  if (Ref<NavAgent> own = get_component<NavAgent>()) NAV = own;
}

void EnemyFollowScript::on_frame() {
  MyGameManager* manager = my_game_manager();
  if (!manager || !Player) return;
  const Vec3 target = Player->transform.position();
  Distance = distance(target, transform().position());
  // Tested before the range, so a finished level overrides both; the idle state is played again
  // each frame.
  if (manager->OverGame) {
    if (NAV) NAV->set_enabled(false);
    if (anim) anim->play(kOverIdleState);
    return;
  }
  if (Distance > range) {
    // An agent already enabled at the start skips this, so the run state is played here only after
    // a stop.
    if (NAV && !NAV->enabled()) {
      NAV->set_enabled(true);
      if (anim) anim->play(kRunState);
    }
    if (NAV) NAV->set_destination(target);
    if (anim) anim->set_bool(kInShootRange, false);
  } else if (Distance < range) {
    if (NAV && NAV->enabled()) {
      NAV->set_enabled(false);
      if (anim) anim->play(kShootState);
    }
    log("Reached");
    if (anim) anim->set_bool(kInShootRange, true);
  }
  // Exactly at range: the state of the last frame stands.
}

}  // namespace fps
