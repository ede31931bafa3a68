#pragma once
// The game's keys in the settings store. Every value is a signed 32-bit integer; a missing
// key reads as 0. Each value is written when the rule that changes it fires, never at exit.

namespace fps {

// First-run marker: present once the store was cleared on this device (value 1).
inline constexpr char kFirstRunKey[] = "abcd";
// Number of unlocked main-menu levels: levels 1 .. MaxPlayed are playable; at most 18.
inline constexpr char kMaxPlayedKey[] = "MaxPlayed";
// Level chosen in the main menu, counted from 1.
inline constexpr char kLevelIndexKey[] = "LevelIndex";
// Cash earned: +500 per completed level run.
inline constexpr char kTotalCashKey[] = "Total_Cash";
// Current level of the first-person level manager, 0 to 9.
inline constexpr char kCurLevelNoKey[] = "CurLevelNo";
// Highest level of the first-person level manager reached, 0 to 9.
inline constexpr char kLevelNoKey[] = "LevelNo";

// Aim assist for touch looks: 0 off; any other value, or no key, on (the default on a phone).
inline constexpr char kAimAssistKey[] = "AimAssist";

// The highest "MaxPlayed" can become: completing level 17 unlocks 18, level 18 unlocks nothing.
inline constexpr int kLastUnlockableLevel = 18;
// Cash paid once per completed level run.
inline constexpr int kLevelReward = 500;
// The last level of the first-person level manager.
inline constexpr int kLastCurLevel = 9;

}  // namespace fps
