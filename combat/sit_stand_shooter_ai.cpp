/*
 * Hands the current animator to the lookup at start and keeps its answer.
 */
#include "combat/sit_stand_shooter_ai.h"

#include "combat/animator_lookup.h"

namespace fps {

void SitStandShooterAI::on_started() { anim = find_animator(object(), anim); }

}  // namespace fps
