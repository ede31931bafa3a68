#include "arcade/planet_manager.h"

#include <string>

#include "platform/log.h"
#include "platform/time.h"

namespace fps {

void PlanetManager::on_started() { score = 0; }

void PlanetManager::on_frame() {
  if (!target) return;
  const Vec3 at = transform().position();
  const Vec3 goal = target->transform.position();
  const Vec3 next = move_towards(Vec3{at.x, at.y, 0}, Vec3{goal.x, goal.y, 0}, distance * delta_time());
  transform().set_position(Vec3{next.x, next.y, 0});
}

void PlanetManager::on_tap() {
  // A tap and a contact can reach a planet in the same physics step (or two taps in one
  // frame): only the first counts, so a planet scores or ends the game, never both.
  if (spent_) return;
  spent_ = true;
  const Vec3 at = transform().position();
  destroy(object().ref());
  if (effect) instantiate(effect, at, Quat::identity());
  ++score;
  log(std::to_string(score));
}

void PlanetManager::on_trigger_enter(SceneObject& /*other*/) {
  if (spent_) return;
  spent_ = true;
  destroy(object().ref());
  log("Gameover");
}

}  // namespace fps
