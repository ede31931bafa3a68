#pragma once
// The registered level managers, or nullptr when none is registered (or it was destroyed):
// the combat components report to them and skip the report without one.

#include "game/game_manager.h"
#include "game/my_game_manager.h"

namespace fps {

inline MyGameManager* my_game_manager() { return MyGameManager::instance.get().get(); }
inline GameManager* game_manager() { return GameManager::Instance.get().get(); }

}  // namespace fps
