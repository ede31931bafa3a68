#pragma once
// Connects the first-person kit's two calls into the game: the end of the player's death
// fade fails the level of the registered MyGameManager, and an impact on an "Enemy1"
// collider is one hit on that object's EnemyHealth. Call once when building a scene that
// holds the player (again is harmless).

namespace fps {

void connect_kit_calls();

}  // namespace fps
