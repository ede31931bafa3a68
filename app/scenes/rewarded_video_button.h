#pragma once
// The menu's rewarded-video offer: a button "showvideo" that calls RewardedVideoCaller's
// showvideo() and the text "Rewardtext" that shows what the screen has earned (500 a video).

#include "platform/engine.h"

namespace fps::app {

// Puts the offer in the lower right corner of `page`.
void add_rewarded_video_button(const Ref<SceneObject>& page);

}  // namespace fps::app
