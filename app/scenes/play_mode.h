#pragma once
// Which level manager plays the gameplay scene. Both managers are always in the scene; the
// mode decides which one gets the levels (the other stands by with empty entries, places
// nothing and activates nothing) and which touch controls the player has.
//
// The mode is a process flag, not a saved key: the menu sets it when the player picks a
// level (Menu, the 18 levels of GameManager) or the kill-count mode on the mode page
// (KillCount, the 10 levels of MyGameManager, the one "CurLevelNo" names). Restarts and
// "Next" keep it, as they stay in the process; a new process starts in Menu.

#include "platform/process_static.h"

namespace fps::app {

enum class PlayMode { Menu, KillCount };

inline ProcessStatic<PlayMode> play_mode{PlayMode::Menu};

// "GameManager" or "MyGameManager".
inline const char* manager_name(PlayMode mode) { return mode == PlayMode::Menu ? "GameManager" : "MyGameManager"; }

}  // namespace fps::app
