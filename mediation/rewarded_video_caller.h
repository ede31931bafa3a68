#pragma once
// RewardedVideoCaller: the game-side listener of the reward event, on a UI screen. Its button
// calls showvideo(); each earned video then adds 500 to the screen's reward and shows it.
// Only the caller whose button was pressed last is rewarded, once per raised event.

#include "mediation/reward_event.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace fps {

class RewardedVideoCaller : public Component {
 public:
  Ref<Text> Rewardtext;  // shows the accumulated reward; set in the scene
  int rewardamount = 0;  // accumulated reward of this screen

  // Makes this caller the only listener of the reward event, then asks for a video.
  void showvideo();

 protected:
  void on_destroyed() override;  // leaves the reward event

 private:
  void increasetext(const void* sender, const RewardEventArgs& e);

  RewardEvent::Token subscription_ = 0;
};

}  // namespace fps
