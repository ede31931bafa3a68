/*
 * Reports completion on every entry of an object tagged kBoxTag, keeping no memory of earlier
 * ones.
 */
#include "combat/firstlevel.h"

#include "combat/level_managers.h"
#include "combat/scene_names.h"
#include "platform/log.h"

namespace fps {

void firstlevel::on_trigger_enter(SceneObject& other) {
  if (other.tag != kBoxTag) return;
  log("hii");
  if (GameManager* manager = game_manager()) manager->levelcomplete();
}

}  // namespace fps
