/*
 * Walks the figure to the goal while MoveTowords is set; arrival clears the flag, so one walk
 * reports at most one failure until CivMove() sets it again.
 */
#include "combat/civil_controller.h"

#include "combat/level_managers.h"
#include "platform/time.h"

namespace fps {

void CivilController::CivMove() { MoveTowords = true; }

void CivilController::on_started() {
  set_time_scale(1);
  MoveTowords = true;
}

void CivilController::on_frame() {
  if (!MoveTowords || !MoveToW) return;
  const Vec3 goal = MoveToW->transform.position();
  transform().set_position(move_towards(transform().position(), goal, speed * delta_time()));
  // Measured after the step: with Distance 2, 2.0 units away has arrived.
  if (distance(transform().position(), goal) > static_cast<float>(Distance)) return;
  MoveTowords = false;  // it stops where it is
  if (GameManager* manager = game_manager()) manager->levelfail();
}

}  // namespace fps
