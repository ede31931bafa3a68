#pragma once
// The pose of a character's body: an animator apart from the one that runs its behaviour, on
// a child object named "Pose" (and on a dead body's own object). Game code plays the poses
// (combat/enemy_pose.h); the window draws the figure by the pose's state and time.

namespace fps {

inline constexpr const char* kPoseObjectName = "Pose";
inline constexpr const char* kStandPose = "Stand";    // upright, as the controller's states move it
inline constexpr const char* kFlinchPose = "Flinch";  // a short lean back from a hit that leaves it standing
inline constexpr const char* kFallPose = "Fall";      // the dead body falls back and lies still
inline constexpr float kFlinchSeconds = 0.25f;
inline constexpr float kFallSeconds = 0.6f;

}  // namespace fps
