#pragma once
// Names the combat components share with the scenes: tags and the enemies' animator
// vocabulary. The tag "Enemy1" of the enemies' colliders is the kit's (platform/fpskit.h).

#include "platform/body_pose.h"

namespace fps {

inline constexpr const char* kPlayerTag = "Player";  // the player's body
inline constexpr const char* kBoxTag = "box";        // the box of the box-in-zone mission

// States of the enemies' animation controller.
inline constexpr const char* kRunState = "Run";                // the pursuer runs to the player
inline constexpr const char* kShootState = "ShotRifle1";       // the pursuer stands and shoots
inline constexpr const char* kOverIdleState = "Idle2 0";       // the pursuer once the level is over
inline constexpr const char* kCombatIdleState = "CombatIdle";  // every enemy once the level is over

// Bool parameters of the controller.
inline constexpr const char* kInShootRange = "InShootRange";  // the player is within shooting range
inline constexpr const char* kInRange = "InRange";            // cleared by the stationary shooter

// The animation event of the shooting state that fires the enemy weapon.
inline constexpr const char* kDoFireEvent = "DoFire";

// The body's pose (platform/body_pose.h) is a second animator beside this controller.

}  // namespace fps
