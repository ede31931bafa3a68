/*
 * Credits a screen for earned videos: a press replaces the shared event's listeners with this
 * caller's handler, then starts the controller's video walk.
 */
#include "mediation/rewarded_video_caller.h"

#include <string>

#include "mediation/main_ads_manager_controller.h"

namespace fps {

void RewardedVideoCaller::showvideo() {
  // Clearing first also drops this caller's own earlier handler; otherwise a second press would
  // make one video add 1000.
  MainAdsManagerController::removeall_rewardevent();
  Ref<RewardedVideoCaller> self_ref = self<RewardedVideoCaller>();
  // Tied to this component: a screen destroyed before the reward arrives hears nothing.
  subscription_ = MainAdsManagerController::videocomplete->subscribe(
      Ref<Component>(self_ref), [self_ref](const void* sender, const RewardEventArgs& e) {
        if (RewardedVideoCaller* caller = self_ref.get()) caller->increasetext(sender, e);
      });
  if (MainAdsManagerController* controller = MainAdsManagerController::instance.get().get()) {
    controller->show_AD_Video();
  }
}

void RewardedVideoCaller::on_destroyed() {
  MainAdsManagerController::videocomplete->unsubscribe(subscription_);
  subscription_ = 0;
}

void RewardedVideoCaller::increasetext(const void* /*sender*/, const RewardEventArgs& /*e*/) {
  rewardamount += 500;
  // The total grows even without a label; two videos from 0 give 1000.
  if (Text* text = Rewardtext.get()) text->text = std::to_string(rewardamount);
}

}  // namespace fps
